// The root task: the operating system's services, the board-level start, and the application.
#include "pform/bsp/start_up.h"

#include <algorithm>
#include <initializer_list>

#include "pform/application/core/application.h"
#include "pform/application/core/priorities.h"
#include "pform/application/taskmonitor/task_trace.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/env/secrets.h"
#include "pform/bsp/network_attach.h"
#include "pform/models/model.h"
#include "port/chip.h"
#include "port/console.h"
#include "port/network.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kEarlyClockRate = 60;
constexpr int kClockRate = 500;
constexpr int kLogMessages = 50;
constexpr std::size_t kShellStack = 20000;
constexpr int kNetTaskPriority = 1;

void print_banner() {
  port::printf("\n%s\n", model().name);
  port::printf("CPU: %s.  Processor #%d.\n", "TNETV1050", 0);
  port::printf("Memory Size: 0x%x.", port::kRamSize);
  port::printf("  BSP version 4.1/0.3.\n\n");
}

long count_symbols() {
  long count = 0;
  for (const auto* symbol = port::ShellSymbol::first; symbol != nullptr; symbol = symbol->next) {
    ++count;
  }
  return count;
}

/// A setting that holds none of `allowed` is given the first. Returns what it then holds.
std::string_view repair_setting(const char* name, std::initializer_list<std::string_view> allowed) {
  if (const auto value = sys_getenv(name); !value) {
    port::printf("[BOOTMSG] Parameter empty : %s\n", name);
  } else if (const auto* found = std::ranges::find(allowed, value->view());
             found != allowed.end()) {
    return *found;
  } else {
    port::printf("[BOOTMSG] Invalid Parameter : %s\n", name);
  }
  sys_setenv(name, *allowed.begin());
  return *allowed.begin();
}

void sysDisableESwitchEnableCPMAC() {
  constexpr std::uint32_t kMacResetLines = 0x1C620000;
  constexpr port::Address kPortConfiguration = 0xA8642884;
  constexpr std::uint32_t kBypassSwitch = 0x010000CE;
  port::write32(port::kResetRegister, port::read32(port::kResetRegister) | kMacResetLines);
  port::write32(kPortConfiguration, kBypassSwitch);
}

void settle_network_type() {
  repair_setting("NETWORK_MODE", {"STATIC", "DHCP", "PPPD", "PPPS"});
  const bool nat = repair_setting("NET_NAT_MODE", {"FALSE", "TRUE"}) == "TRUE";
  ORV77XX_set_network_type(nat ? NETWORK_TYPE_NAT : NETWORK_TYPE_SWITCH);
  if (nat) sysDisableESwitchEnableCPMAC();
}

void restore_configuration() {
  if (appConfigRestore() != 0) return;
  port::printf("[BOOTMSG] Configuration Record not good\n");
  appConfig_FactorySet();
  appConfigRestore();
}

void appCreate() {
  port::taskDelay(port::sysClkRateGet() / 2);
  if (!sys_set_pri_called()) {
    sys_set_log_low();
    sys_set_shell_high();
    sys_set_pri_not_called();
  }
  port::taskPrioritySet(port::taskNameToId("tNetTask"), kNetTaskPriority);
  if (application_create() == 0) port::printf("[BOOTMSG] Application failed to create.\n");
}

}  // namespace

void usrRoot() {
  sysHwInit2();
  port::sysClkRateSet(kEarlyClockRate);
  port::sysClkEnable();
  port::console_transmit_hook(write_task_trace);
  port::logInit(kLogMessages);
  port::netLibInit();
  port::printf("\nAdding %ld symbols for standalone.\n", count_symbols());
  if ((port::sysBootFlags() & port::kBootFlagNoLogin) == 0) {
    port::shellLoginInstall(env_secret(Secret::SHELL_USER), env_secret(Secret::SHELL_PASS));
  }
  print_banner();
  port::shellInit(kShellStack);
  usrSystemInit();
}

void usrSystemInit() {
  port::sysClkRateSet(kClockRate);
  settle_network_type();
  if (BOOT_KEY == BOOT_KEY_NONE) full_display_lcd(model().name, "QUINTARELL");
  restore_configuration();
  usrNetInit2();

  constexpr const char* kRule = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n";
  port::printf("%s \t\t\tUSER_APPLICATION... run \n%s", kRule, kRule);
  appCreate();
}

}  // namespace orv
