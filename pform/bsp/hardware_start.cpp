// The two hardware stages of the start-up.
#include "pform/application/ui/key_map.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/led_task.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/boot_key.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/flash/nor_driver.h"
#include "pform/bsp/flash/section_map.h"
#include "pform/bsp/network_attach.h"
#include "pform/bsp/start_up.h"
#include "pform/bsp/watchdog.h"
#include "pform/models/model.h"
#include "port/chip.h"
#include "port/console.h"

namespace orv {
namespace {

/// The boot loader knows this address too.
constexpr port::Address kBootLineArea = 0x94100700;
constexpr int kLcdClock = 3;
constexpr std::uint32_t kLcdClockRate = 75;

struct SettingDefault {
  const char* name;
  const char* value;
};

constexpr SettingDefault kDefaults[] = {
    {"SYSTEM_IP", "0.0.0.0"},   {"PHONE_ID", "0"},         {"PHONE_PASS", "0"},
    {"NETWORK_MODE", "STATIC"}, {"NET_NAT_MODE", "FALSE"}, {"ADSL_ID", "Anonymous"},
    {"ADSL_PASS", "vorlish"},   {"DNS1", "0.0.0.0"},       {"DNS2", "0.0.0.0"},
    {"TOS_ENABLE", "FALSE"},    {"TOS_ID", "0"},           {"HOTDESK_MODE", "0"},
    {"TRAP_IP", "0.0.0.0"},
};

struct GpioRange {
  int first;
  int last;
};

/// The lamps, and last the watchdog's line. They start high, which leaves a lamp dark.
constexpr GpioRange kOutputs[] = {{2, 7}, {32, kWatchdogGpio}};

/// By boot key.
constexpr const char* kBootMenuBanners[] = {"", "!! BOOT DIAGNOSE MENU !!", "!! BOOT SETUP MENU !!",
                                            "!! BOOT EIM MENU !!"};

void sys_check_env_variables() {
  for (const auto& [name, value] : kDefaults) {
    if (sys_getenv(name)) continue;
    port::printf("[BOOTMSG] No Parameter : %s\n", name);
    sys_setenv(name, value);
  }
}

void start_gpio() {
  for (const int line : {port::RESET_GPIO, port::RESET_KEYPAD, port::RESET_LCD}) {
    port::tnetv1050_reset_ctrl(line, port::IN_RESET);
  }
  port::tnetv1050_pin_group(port::PINS_GPIO, true);
  port::tnetv1050_gpio_init();
  for (const auto& [first, last] : kOutputs) {
    for (int line = first; line <= last; ++line) {
      port::tnetv1050_gpio_ctrl(line, port::GpioDirection::output);
    }
  }
}

void start_front_panel() {
  sysLCD_Type_Set();
  if (kImageModels.size() > 1) sysBoard_Type_Set();
  set_key_mapping(model().key_map);

  port::tnetv1050_reset_ctrl(port::RESET_KEYPAD, port::OUT_OF_RESET);
  port::tnetv1050_pin_group(port::PINS_KEYPAD, true);
  port::tnetv1050_reset_ctrl(port::RESET_LCD, port::OUT_OF_RESET);
  port::tnetv1050_pin_group(port::PINS_LCD, true);
  port::tnetv1050_clk_set_freq(kLcdClock, kLcdClockRate);

  key_led_all(LED_FIRST_COLOUR);
  KPLCD_Driver_Init();
  KPLCD_HW_Init();
  if (BOOT_KEY != BOOT_KEY_NONE) full_display_lcd(kBootMenuBanners[BOOT_KEY], "  WAIT A MOMENT ");
}

/// No device has this name, so the operating system attaches none: `usrNetInit2` does that.
void write_placeholder_boot_line() {
  port::BootParams params{.device = "dummy",
                          .unit = 254,
                          .host_name = "host",
                          .file = "file",
                          .host_address = "192.168.1.2",
                          .address = "192.168.1.3"};
  add_boot_host_login(params);
  const port::BootLine line = port::bootStructToString(params);
  port::Address address = kBootLineArea;
  for (const std::uint8_t byte : base::as_bytes(line)) port::write8(address++, byte);
  port::write8(address, 0);
}

}  // namespace

int sysHwInit() {
  sys_clocks_init();
  port::tnetv1050_reset_ctrl(port::RESET_SERIAL, port::OUT_OF_RESET);
  env_initialized = sys_initenv();
  FWBGet_flash_type();
  FMMInit();
  return FMMConfigSections();
}

void sysHwInit2() {
  // The file system goes first: it may hold the settings of a compaction that a power cut stopped.
  ffs_init();
  env_check_at_start();
  sys_check_env_variables();
  boot_key_detect();
  start_gpio();
  enable_refresh_watchdog();
  start_front_panel();
  port::tnetv1050_pin_group(port::PINS_ETHERNET, true);
  write_placeholder_boot_line();
}

}  // namespace orv
