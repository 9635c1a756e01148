// What the start-up finds out about the board.
#include "pform/bsp/board_facts.h"

#include "pform/bsp/env/environment.h"
#include "pform/models/model.h"
#include "port/chip.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

// Start-up code fills these variables once, and the rest of the program reads them directly or
// through the getters. The display and board types come from settings, the interface flags follow
// from the network type, and the clock rates are read from the chip. Until the setters have run,
// the getters return the initial values below.
BootKey BOOT_KEY = BOOT_KEY_NONE;
// All three flags are false until `ORV77XX_set_network_type` runs, even though the type itself
// already reads as a switch.
bool ORV_TNETV1050_CPMAC0 = false;
bool ORV_TNETV1050_CPMAC1 = false;
bool ORV_TNETV1050_ESWITCH = false;
int env_initialized = 0;

namespace {

constexpr port::Address kBootConfiguration = 0xA8611A00;
/// Strapped on boards whose processor runs from clock 1.
constexpr std::uint32_t kMipsOnSystemClock = 1U << 25U;

LcdType BOARD_LCD_TYPE = LCD_TYPE_ENG;
BoardType BOARD_TYPE = BOARD_TYPE_7740K;
NetworkType ORV_NAT_TYPE = NETWORK_TYPE_SWITCH;
std::uint32_t mips_clock = 0;
std::uint32_t vbus_clock = 0;

void print_lcd_type() {
  port::printf("\n##BOARD_LCD_TYPE = %s##\n", BOARD_LCD_TYPE == LCD_TYPE_KOR ? "KOR" : "ENG");
}

// Before `sys_clocks_init` both rates print as 0.0 MHz.
void psp_build_info() {
  constexpr double kMegahertz = 1e6;
  port::printf("\n\tPSP4.1V running on Unknown Board.\n");
  port::printf("\tMIPS Running at %.1f MHz.\n", mips_clock / kMegahertz);
  port::printf("\tVBUS Running at %.1f MHz.\n", vbus_clock / kMegahertz);
  port::printf("\tThe following modules are included in this build : \n");
  if (ORV_TNETV1050_CPMAC0) port::printf("\t\t- CPMAC(Unit 0)\n");
  if (ORV_TNETV1050_CPMAC1) port::printf("\t\t- CPMAC(Unit 1)\n");
  if (ORV_TNETV1050_ESWITCH) port::printf("\t\t- Ethernet Switch Driver\n");
  port::printf("\t\t- Keypad Driver\n");
  port::printf("\t\t- LCD Driver\n");
  if (env_initialized == 1) {
    port::printf("\n\tPSP VxWorks image built with bootloader env support\n");
  }
}

}  // namespace

void sysLCD_Type_Set() {
  // Whatever does not match KOR selects the English display.
  BOARD_LCD_TYPE = env_equals("LCD_TYPE", "KOR") ? LCD_TYPE_KOR : LCD_TYPE_ENG;
}

void sysBoard_Type_Set() {
  BOARD_TYPE = env_equals("BOARD_TYPE", "7750K") ? BOARD_TYPE_7750K : BOARD_TYPE_7740K;
}

LcdType sysLCD_Type_Get() {
  return BOARD_LCD_TYPE;
}

BoardType sysBoard_Type_Get() {
  return BOARD_TYPE;
}

int ORV77XX_set_network_type(NetworkType type) {
  const bool nat = type == NETWORK_TYPE_NAT;
  ORV_NAT_TYPE = type;
  ORV_TNETV1050_CPMAC0 = nat;
  // NAT uses unit 0, and unit 1 as well where the model has a PC port. A switch type turns both
  // units off and the switch driver on.
  ORV_TNETV1050_CPMAC1 = nat && model().has_pc_port;
  ORV_TNETV1050_ESWITCH = !nat;
  return 1;
}

NetworkType ORV77XX_get_network_type() {
  return ORV_NAT_TYPE;
}

void sys_clocks_init() {
  port::tnetv1050_clk_init(8'192'000, 25'000'000, 12'000'000);
  mips_clock = port::tnetv1050_clk_get_freq(0);
  // The bus rate is half of clock 0, so it must be taken before `mips_clock` may be replaced. If
  // clock 0 ran at 160 MHz and clock 1 at 125 MHz, a board with the strap would get a bus of 80
  // MHz and a processor of 125 MHz.
  vbus_clock = mips_clock / 2;
  if ((port::read32(kBootConfiguration) & kMipsOnSystemClock) != 0) {
    mips_clock = port::tnetv1050_clk_get_freq(1);
  }
}

std::uint32_t sys_mips_clock() {
  return mips_clock;
}

std::uint32_t sys_vbus_clock() {
  return vbus_clock;
}

SHELL_ROUTINE(print_lcd_type);
SHELL_ROUTINE(psp_build_info);
SHELL_ROUTINE(sysLCD_Type_Get);
SHELL_ROUTINE(sysBoard_Type_Get);
SHELL_ROUTINE(ORV77XX_get_network_type);

}  // namespace orv
