// What the start-up finds out about the board. It is all fixed before the application starts.
#pragma once

#include <cstdint>

namespace orv {

enum LcdType : std::uint32_t { LCD_TYPE_ENG = 0, LCD_TYPE_KOR = 1 };
/// The 7730M image never sets it, so there it reads `BOARD_TYPE_7740K`; see `model()`.
enum BoardType : std::uint32_t { BOARD_TYPE_7740K = 0, BOARD_TYPE_7750K = 1 };
enum NetworkType : std::uint32_t { NETWORK_TYPE_SWITCH = 0, NETWORK_TYPE_NAT = 1 };
enum BootKey : std::uint8_t {
  BOOT_KEY_NONE = 0,
  BOOT_KEY_DIAGNOSE = 1,
  BOOT_KEY_SETUP = 2,
  BOOT_KEY_LINK_TEST = 3,
};

/// The key that was held at power-on.
extern BootKey BOOT_KEY;

/// The interfaces that the network type uses.
extern bool ORV_TNETV1050_CPMAC0;
extern bool ORV_TNETV1050_CPMAC1;
extern bool ORV_TNETV1050_ESWITCH;

/// 1 when the settings could be opened.
extern int env_initialized;

/// From the settings LCD_TYPE and BOARD_TYPE.
void sysLCD_Type_Set();
void sysBoard_Type_Set();
LcdType sysLCD_Type_Get();
BoardType sysBoard_Type_Get();

/// Also sets the interface flags. Returns 1.
int ORV77XX_set_network_type(NetworkType type);
NetworkType ORV77XX_get_network_type();

/// Starts the clock controller.
void sys_clocks_init();
/// In Hz.
std::uint32_t sys_mips_clock();
std::uint32_t sys_vbus_clock();

}  // namespace orv
