// The chip's LCD interface, and the start of the controller behind it.
#include "pform/application/ui/lcd/controller.h"

#include <utility>

#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/board_facts.h"
#include "port/bus.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/sync.h"

namespace orv {
namespace {

constexpr std::pair<port::Address, std::uint32_t> kTiming[] = {
    {0xA8612304, 0x00000A00}, {0xA861230C, 0x000000C1}, {0xA8612310, 0x08A21144}};
constexpr port::Address kInstructionPort = 0xA8612314;
constexpr port::Address kDataPort = 0xA8612318;

constexpr std::uint32_t kBusyBit = 0x80;
constexpr int kMaxPolls = 2000;
/// The character LCD moves its address a moment after it stops being busy.
constexpr std::uint32_t kSettlePasses = 100;

constexpr std::pair<FontRegister, std::uint8_t> kFontLcdStart[] = {
    {FontRegister::system, 4}, {FontRegister::clear, 0x55}, {FontRegister::cursor, 0},
    {FontRegister::timing, 2}, {FontRegister::mode, 0x21},
};
/// Eight bits and two lines, off, clear, left to right, home, on.
constexpr std::uint8_t kCharacterLcdStart[] = {0x38, 0x08, 0x01, 0x06, 0x02, 0x0C};

port::SemId driver_lock = port::SemId::none;

bool is_busy() {
  return (port::read32(kInstructionPort) & kBusyBit) != 0;
}

void write_register(FontRegister which, std::uint8_t value, void (*wait)()) {
  const LcdLock lock;
  KPLCD_InstRegWrite(static_cast<std::uint8_t>(which));
  wait();
  KPLCD_Send_Data(value);
  wait();
}

void select_cells() {
  if (lcd_has_font()) lcd_instruct(static_cast<std::uint8_t>(FontRegister::data));
}

}  // namespace

LcdLock::LcdLock() {
  port::semTake(driver_lock, port::WAIT_FOREVER);
}

LcdLock::~LcdLock() {
  port::semGive(driver_lock);
}

bool lcd_has_font() {
  return sysLCD_Type_Get() == LCD_TYPE_KOR;
}

void KPLCD_Driver_Init() {
  if (driver_lock == port::SemId::none) driver_lock = port::semMCreate();
  for (const auto& [address, value] : kTiming) port::write32(address, value);
}

void KPLCD_HW_Init() {
  const LcdLock lock;
  if (lcd_has_font()) {
    for (const auto& [which, value] : kFontLcdStart) {
      write_register(which, value, KPLCD_Busy_Check_Init);
    }
    KPLCD_Scroll_off();
  } else {
    for (const std::uint8_t instruction : kCharacterLcdStart) lcd_instruct(instruction);
  }
}

void KPLCD_InstRegWrite(std::uint8_t value) {
  port::write32(kInstructionPort, value);
}

void KPLCD_Send_Data(std::uint8_t value) {
  port::write32(kDataPort, value);
}

std::uint8_t KPLCD_Read_Data() {
  return static_cast<std::uint8_t>(port::read32(kDataPort));
}

void KPLCD_Busy_Check() {
  int polls = 1;
  while (is_busy() && polls < kMaxPolls) ++polls;
  if (!lcd_has_font()) port::spin(kSettlePasses);
}

void KPLCD_Busy_Check_Init() {
  for (int polls = 0; polls < kMaxPolls; ++polls) {
    if (!is_busy()) return port::console_write("Now Free\n");
    port::console_write("Now Busy\n");
  }
}

void lcd_instruct(std::uint8_t instruction) {
  const LcdLock lock;
  KPLCD_InstRegWrite(instruction);
  KPLCD_Busy_Check();
}

void lcd_set_register(FontRegister which, std::uint8_t value) {
  write_register(which, value, KPLCD_Busy_Check);
}

void KPLCD_Scroll_off() {
  if (!lcd_has_font()) return;
  lcd_set_register(FontRegister::vertical_scroll, 0);
  lcd_set_register(FontRegister::scroll_enable, 0);
  lcd_set_register(FontRegister::horizontal_scroll, 0);
}

void KPLCD_Send_DDRAM(std::uint8_t cell) {
  const LcdLock lock;
  select_cells();
  KPLCD_Send_Data(cell);
  KPLCD_Busy_Check();
}

std::uint8_t KPLCD_Read_DDRAM() {
  const LcdLock lock;
  select_cells();
  const std::uint8_t cell = KPLCD_Read_Data();
  KPLCD_Busy_Check();
  return cell;
}

SHELL_ROUTINE(KPLCD_HW_Init);
SHELL_ROUTINE(KPLCD_InstRegWrite);
SHELL_ROUTINE(KPLCD_Send_Data);
SHELL_ROUTINE(KPLCD_Read_Data);
SHELL_ROUTINE(KPLCD_Scroll_off);
SHELL_ROUTINE(KPLCD_Send_DDRAM);
SHELL_ROUTINE(KPLCD_Read_DDRAM);

}  // namespace orv
