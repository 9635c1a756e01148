// What the parts of the LCD task share. All of it belongs to that task, unless it says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "pform/application/ui/lcd/controller.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {

struct lcd_msg {
  std::uint8_t type = 0;
  std::uint8_t command = 0;
  std::uint8_t value = 0;
  base::FixedText<83> text;
};

/// On expiry it posts `message` to the task.
struct LcdTimer {
  const char* name;
  lcd_msg message;
  mxp_timer* handle = nullptr;
};

struct LcdPosition {
  unsigned column = 0;
  std::uint8_t line = 0;
};

/// A position as the call server codes it; the column counts characters.
constexpr LcdPosition unpack_position(std::uint8_t value) {
  return {value & 0x0FU, static_cast<std::uint8_t>(value >> 4U)};
}

/// A line of the call server's text, padded with blanks, or the edit line, padded with NULs.
using LcdLine = std::array<char, 40>;

struct LcdControlBlock {
  using KeptText = base::FixedText<32>;

  SpyKey spy = 0;
  KeptText phone_id;
  bool address_changed = false;

  struct Clock {
    LcdTimer timer{"time_on", {LCD_MSG_CLOCK}};
    bool running = false;
    bool ran_before_disconnect = false;
    bool time_received = false;
    bool twenty_four_hours = false;
    bool colon = false;
    std::uint8_t date_mode = 0;
    LcdPosition position{0, 1};  ///< In screen columns, as is the duration's.
    KeptText date;
  } clock;

  struct Duration {
    LcdTimer timer{"duration", {LCD_MSG_DURATION}};
    bool running = false;
    std::uint32_t seconds = 0;
    LcdPosition position;
  } duration;

  struct VolumeBar {
    LcdTimer timer{"LCD Vol Timer", {LCD_MSG_VOL_RESTORE}};
    bool shown = false;
    bool clock_afterwards = false;
    /// The covered cells are out of date: the line was cleared under the bar.
    bool redraw_afterwards = false;
    std::array<std::uint8_t, kFontLcdCells> covered{};
  } volume;

  struct Ticker {
    LcdTimer timer{"LCDSpotTimer", {LCD_MSG_SPOT}};
    /// These two are also written by whoever reports `LCD_MSG_SPOT_ENABLE`.
    bool allowed = false;
    bool display_allowed = false;
    bool news_pending = false;
    bool first_news_taken = false;
    std::uint8_t line = 0;
  } ticker;

  LcdLine line1{};
  LcdLine line2{};
  LcdPosition position;  ///< Where the server's next text goes in the two lines above.
  /// The input field on the second line.
  LcdLine edit_line{};
  KeptText last_char_text;
  KeptText last_2char_text;
};

extern LcdControlBlock lcd_mcb;

/// A period of 0 makes it fire once. Failures are only logged.
void lcdtimer_start(const LcdTimer& timer, int delay_ms, int period_ms);
void lcdtimer_abort(const LcdTimer& timer);

/// The clock and the ticker stand back for an upgrade and for the boot menus.
bool lcd_is_taken();

// The call server's text.
void lcd_forget_text();
void lcd_action_command(std::uint8_t command, std::uint8_t value);
void lcd_action_data(std::uint8_t command, std::string_view text);
/// Draws line 0 or 1 from its copy.
void lcd_redraw_line(std::uint8_t line);
void lcd_buffer_display();

// The clock, the call duration and the volume bar.
void lcd_action_status(const lcd_msg& message);
void lcd_start_clock();
void lcd_stop_clock();
void lcd_refresh_clock();
void lcd_count_duration();
void lcd_end_volume_bar();

// The ticker.
void lcd_control_ticker(std::uint8_t command, std::uint8_t line);
void lcd_step_ticker();

// The notices.
/// Returns false for a control command that is no notice.
bool lcd_show_notice(const lcd_msg& message);
void lcd_show_address_change();
void lcd_show_upgrade(std::uint8_t stage, std::uint8_t percent);

}  // namespace orv
