// The screens that interrupt the call server's: network trouble and the upgrade's progress.
#include <algorithm>
#include <utility>

#include "pform/application/ui/lcd/activities.h"
#include "pform/application/ui/lcd_driver.h"

namespace orv {
namespace {

constexpr port::Ticks kPauseBeforeRebootNotice = 300;

struct StageTitle {
  lcd_upgrade_stage stage;
  const char* font_lcd;
  const char* character_lcd = font_lcd;
};

constexpr StageTitle kStageTitles[] = {
    {LCD_UPGRADE_START, "[UPGRADE]UPGRADE START"},
    {LCD_UPGRADE_DOWNLOADING, "[UPGRADE]IMAGE DOWNLOADING", "[UPGRADE]DOWNLOADING"},
    {LCD_UPGRADE_ERASING, "[UPGRADE]OLD IMAGE ERASING", "[UPGRADE]ERASING"},
    {LCD_UPGRADE_WRITING, "[UPGRADE]NEW IMAGE WRITING", "[UPGRADE]WRITING"},
    {LCD_UPGRADE_FINISHED, "[UPGRADE]UPGRADE FINISH"},
};

const char* title_of(std::uint8_t stage) {
  const auto* row = std::ranges::find(kStageTitles, stage, &StageTitle::stage);
  if (row == std::end(kStageTitles)) return "[UPGRADE]KNOWN STATE";
  return lcd_has_font() ? row->font_lcd : row->character_lcd;
}

void show_link_lost() {
  lcd_mcb.clock.ran_before_disconnect = lcd_mcb.clock.running;
  lcd_stop_clock();
  lcd_mcb.ticker.display_allowed = false;
  full_display_lcd("WAN DISCONNECT");
}

void show_link_back() {
  if (std::exchange(lcd_mcb.clock.ran_before_disconnect, false)) lcd_start_clock();
  lcd_mcb.ticker.display_allowed = true;
  KPLCD_Clear(LCD_SCREEN);
  lcd_redraw_line(0);
}

void show_conflict(std::string_view title, std::string_view station) {
  lcd_stop_clock();
  full_display_lcd(title, station);
}

}  // namespace

bool lcd_show_notice(const lcd_msg& message) {
  switch (message.command) {
    case LCD_CTRL_WAN_DISCONNECT:
      show_link_lost();
      return true;
    case LCD_CTRL_WAN_CONNECT:
      show_link_back();
      return true;
    case LCD_CTRL_IP_CONFLICT:
      show_conflict("IP CONFLICT", message.text);
      return true;
    case LCD_CTRL_MAC_CONFLICT:
      show_conflict("MAC CONFLICT", message.text);
      return true;
    default:
      return false;
  }
}

void lcd_show_address_change() {
  lcd_mcb.address_changed = true;
  lcd_stop_clock();
  spot_enable_flag = false;
  lcdtimer_abort(lcd_mcb.ticker.timer);
  port::taskDelay(kPauseBeforeRebootNotice);
  full_display_lcd("IP CHANGED.", "NOW REBOOT...");
}

void lcd_show_upgrade(std::uint8_t stage, std::uint8_t percent) {
  Xspy(lcd_mcb.spy, SPY_INFO, "LCD: LCD_UPGRADE. index(%d) progress(%d)", stage, percent);
  const auto progress = base::FixedText<32>::format(
      lcd_has_font() ? "PROGRESS PERCENTAGE : %d%%" : "PROGRESS : %d%%", percent);
  full_display_lcd(title_of(stage), percent != 0 ? progress.view() : "");
}

}  // namespace orv
