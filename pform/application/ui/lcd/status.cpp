// The clock, the call duration and the volume bar, which take turns on the display.
#include <utility>

#include "pform/application/ui/lcd/activities.h"
#include "pform/application/ui/lcd/font.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/vxworks/mxp/src/calendar.h"
#include "port/interrupt.h"

namespace orv {
namespace {

constexpr int kClockPeriodMs = 500;
constexpr int kSecondMs = 1000;
constexpr port::Ticks kPauseBeforeClock = 20;
constexpr std::size_t kMaxDateCharacters = 20;
constexpr std::uint8_t kLastDateMode = 3;

constexpr const char* kVolumeBars[] = {"L>_______H", "L>>______H", "L>>>_____H", "L>>>>____H",
                                       "L>>>>>___H", "L>>>>>>__H", "L>>>>>>>_H", "L>>>>>>>>H"};
/// The speaker has twice as many steps as the bar.
constexpr unsigned kSpeakerVolume = 2;

/// The call server's time less the system clock's, in seconds. The signalling client writes it.
std::int64_t diff_time = 0;

CalendarTime lcd_gettime() {
  const port::InterruptLock lock;
  return to_calendar(port::clock_gettime().seconds + diff_time);
}

LcdPosition screen_position(std::uint8_t value) {
  const LcdPosition position = unpack_position(value);
  return {lcd_screen_column(position.column), position.line};
}

void show_at(LcdPosition position, unsigned offset, std::string_view text) {
  lcd_display_at(static_cast<std::uint8_t>(position.column + offset), position.line, text);
}

void start_duration(std::string_view minutes_and_seconds) {
  const auto byte = [&](std::size_t i) -> std::uint32_t {
    return i < minutes_and_seconds.size() ? static_cast<std::uint8_t>(minutes_and_seconds[i]) : 0;
  };
  lcd_mcb.duration.seconds = byte(0) * 60 + byte(1);
  lcd_mcb.duration.running = true;
  lcdtimer_start(lcd_mcb.duration.timer, 0, kSecondMs);
}

void stop_duration() {
  lcd_mcb.duration.running = false;
  lcd_mcb.duration.seconds = 0;
  lcdtimer_abort(lcd_mcb.duration.timer);
}

void place_duration(std::uint8_t value) {
  // The last column that a nibble can name stands for the right end of the character LCD.
  constexpr std::uint8_t kTopRight = 0x0F;
  constexpr LcdPosition kRightEnd{19, 0};
  const bool font = lcd_has_font();
  lcd_mcb.duration.position = !font && value == kTopRight ? kRightEnd : screen_position(value);
  Xspy(lcd_mcb.spy, SPY_INFO, font ? "LCD1: DURATION_POS(%d)" : "LCD2: DURATION_POS(%d)", value);
}

void lay_out(LcdPosition& position, std::uint8_t value, const char* what) {
  position = screen_position(value);
  Xspy(lcd_mcb.spy, SPY_INFO, "LCD: %s Position (%d / %d)", what, static_cast<int>(position.column),
       position.line);
}

void switch_clock(bool on) {
  if (lcd_mcb.volume.shown) {
    lcd_mcb.volume.clock_afterwards = on;
  } else if (!on) {
    lcd_stop_clock();
  } else if (!lcd_mcb.clock.running) {
    port::taskDelay(kPauseBeforeClock);
    KPLCD_Clear(LCD_SECOND_LINE);
    lcd_start_clock();
  }
}

void show_volume_bar(unsigned kind, unsigned level) {
  auto& volume = lcd_mcb.volume;
  const LcdLock lock;
  if (!std::exchange(volume.shown, true)) {
    volume.redraw_afterwards = false;
    KPLCD_XY_Set(0, 1);
    for (std::uint8_t& cell : volume.covered) cell = KPLCD_Read_DDRAM();
    volume.clock_afterwards = lcd_mcb.clock.running;
    if (lcd_mcb.clock.running) lcd_stop_clock();
  }
  if (kind == kSpeakerVolume) level /= 2;
  sec_display_lcd(level < std::size(kVolumeBars) ? kVolumeBars[level] : "");
  lcdtimer_start(volume.timer, kSecondMs, 0);
}

}  // namespace

void lcd_set_difftime(std::int64_t server_time) {
  const port::InterruptLock lock;
  diff_time = server_time - port::clock_gettime().seconds;
}

void lcd_action_status(const lcd_msg& message) {
  const std::uint8_t value = message.value;
  auto& clock = lcd_mcb.clock;
  switch (message.command) {
    case LCD_CTRL_TIME_GET:
      clock.time_received = true;
      return;
    case LCD_CTRL_DURATION_START:
      return start_duration(message.text);
    case LCD_CTRL_DURATION_STOP:
      return stop_duration();
    case LCD_CTRL_DURATION_POS:
      return place_duration(value);
    case LCD_CTRL_DURATION_LAYOUT:
      return lay_out(lcd_mcb.duration.position, value, "Duration");
    case LCD_CTRL_DATE_LAYOUT:
      return lay_out(clock.position, value, "Date");
    case LCD_CTRL_CLOCK_MODE:
      clock.twenty_four_hours = value == 1;
      Xspy(lcd_mcb.spy, SPY_INFO, "LCD: Clock Mode(%d)", value);
      return;
    case LCD_CTRL_DATE_MODE:
      clock.date_mode = value > kLastDateMode ? 0 : value;
      Xspy(lcd_mcb.spy, SPY_INFO, "LCD: Date Mode(%d)", value);
      return;
    case LCD_CTRL_TIME_ON:
      return switch_clock(true);
    case LCD_CTRL_TIME_OFF:
      return switch_clock(false);
    case LCD_CTRL_VOLUME:
      return show_volume_bar(value >> 4U, value & 0x0FU);
    default:
      return;
  }
}

void lcd_start_clock() {
  lcd_mcb.clock.running = true;
  lcdtimer_start(lcd_mcb.clock.timer, 0, kClockPeriodMs);
}

void lcd_stop_clock() {
  lcd_mcb.clock.running = false;
  lcdtimer_abort(lcd_mcb.clock.timer);
}

void lcd_refresh_clock() {
  auto& clock = lcd_mcb.clock;
  if (!clock.running || lcd_is_taken()) return;
  const CalendarTime now = lcd_gettime();
  const int hour = !clock.twenty_four_hours && now.hour > 12 ? now.hour - 12 : now.hour;
  const auto time =
      base::FixedText<6>::format(clock.colon ? " %02d:%02d" : " %02d %02d", hour, now.minute);
  clock.colon = !clock.colon;
  show_at(clock.position, 0, first_characters(clock.date, kMaxDateCharacters));
  show_at(clock.position, lcd_has_font() ? 20 : 12, time);
}

void lcd_count_duration() {
  auto& duration = lcd_mcb.duration;
  if (!duration.running) return;
  const auto seconds = static_cast<int>(++duration.seconds);
  show_at(duration.position, 0,
          base::FixedText<9>::format("%02d:%02d", seconds / 60, seconds % 60));
}

void lcd_end_volume_bar() {
  auto& volume = lcd_mcb.volume;
  if (!std::exchange(volume.shown, false)) return;
  const LcdLock lock;
  KPLCD_Clear(LCD_SECOND_LINE);
  if (volume.clock_afterwards) {
    lcd_start_clock();
  } else if (volume.redraw_afterwards) {
    lcd_buffer_display();
  } else {
    for (const std::uint8_t cell : volume.covered) KPLCD_Send_DDRAM(cell);
  }
}

}  // namespace orv
