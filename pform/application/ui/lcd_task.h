// The task "LCD", which owns the display while the telephone runs: the call server's texts, the
// clock, the call duration, the volume bar, the news ticker and the notices.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

enum lcd_msg_type : std::uint8_t {
  LCD_MSG_CONTROL = 0,       ///< An `lcd_control`.
  LCD_MSG_COMMAND = 1,       ///< An `lcd_command`.
  LCD_MSG_DATA = 2,          ///< An `lcd_data`, with a text.
  LCD_MSG_CLOCK = 3,         ///< From the task's own timer.
  LCD_MSG_VOL_RESTORE = 4,   ///< From the task's own timer.
  LCD_MSG_SPOT = 5,          ///< From the task's own timer.
  LCD_MSG_IP_CHANGED = 6,    ///< Announces the reboot, and freezes the display.
  LCD_MSG_SPOT_CONTROL = 7,  ///< An `lcd_spot_command`; the value is the ticker's line.
  LCD_UPGRADE = 8,           ///< The command is an `lcd_upgrade_stage`, the value a percentage.
  LCD_MSG_SPOT_ENABLE = 9,   ///< An `lcd_spot_permission`. It takes effect at once.
  LCD_MSG_DURATION = 10,     ///< From the task's own timer.
};

/// A position holds the line in its high nibble and the column in its low one.
enum lcd_control : std::uint8_t {
  LCD_CTRL_TIME_GET = 0,        ///< The call server has given the time of day.
  LCD_CTRL_DURATION_START = 2,  ///< The text is two bytes, minutes and seconds; none is 00:00.
  LCD_CTRL_DURATION_STOP = 3,
  LCD_CTRL_DURATION_POS = 4,     ///< The value is a position.
  LCD_CTRL_CLOCK_MODE = 5,       ///< 1 is 24 hours, any other value 12.
  LCD_CTRL_DATE_MODE = 6,        ///< 0 to 3.
  LCD_CTRL_DURATION_LAYOUT = 7,  ///< The value is a position.
  LCD_CTRL_DATE_LAYOUT = 8,      ///< The value is a position.
  LCD_CTRL_TIME_ON = 12,
  LCD_CTRL_TIME_OFF = 13,
  LCD_CTRL_VOLUME = 14,  ///< The kind in the value's high nibble, the level in its low one.
  LCD_CTRL_WAN_DISCONNECT = 16,
  LCD_CTRL_WAN_CONNECT = 17,
  LCD_CTRL_IP_CONFLICT = 18,   ///< The text is the other station's MAC address.
  LCD_CTRL_MAC_CONFLICT = 19,  ///< Likewise.
};

enum lcd_command : std::uint8_t {
  LCD_ALLCLR = 1,
  LCD_UPPCLR = 2,
  LCD_LOWCLR = 3,
  LCD_CRON = 4,
  LCD_CROFF = 5,
  LCD_SFTLEFT = 6,  ///< The value is a position, here and in the next.
  LCD_SFTRGHT = 7,
  LCD_DISPLAY_ON_CROFF = 20,
  LCD_DISPLAY_ON_CRON = 22,
  LCD_CRPOS = 28,  ///< The value is a position.
};

enum lcd_data : std::uint8_t {
  LCD_DATA_DGP_LCD_CHAR = 0,
  LCD_DATA_DGP_LCD_2CHAR = 1,
  DATE_DATA = 2,
};

/// 8 and 9 act as `LCD_SPOT_NEWS`, and 4 to 6 as `LCD_SPOT_ON`.
enum lcd_spot_command : std::uint8_t {
  LCD_SPOT_NEWS = 1,
  LCD_SPOT_DISCARD = 2,
  LCD_SPOT_ON = 3,
  LCD_SPOT_OFF = 7,
  LCD_SPOT_STOP = 10,
  LCD_SPOT_START = 11,
};

enum lcd_spot_permission : std::uint8_t { LCD_SPOT_ALLOW = 20, LCD_SPOT_FORBID = 21 };

enum lcd_upgrade_stage : std::uint8_t {
  LCD_UPGRADE_START = 1,
  LCD_UPGRADE_DOWNLOADING = 2,
  LCD_UPGRADE_ERASING = 3,
  LCD_UPGRADE_WRITING = 4,
  LCD_UPGRADE_FINISHED = 7,
};

/// Starts the task, once the network is up. Returns 1.
int lcdtask_create(std::uint32_t spy_level, std::string_view phone_id);

/// Queues a request, with a copy of its text. Any task may call it; it never waits. Returns 0, and
/// changes nothing, before the task exists and when its queue is full.
int lcd_report_message(std::uint8_t type, std::uint8_t command, std::uint8_t value = 0,
                       std::string_view text = {});

/// Makes the clock show the call server's time of day, in seconds since 1970.
void lcd_set_difftime(std::int64_t server_time);

/// Whether the call server has turned the ticker on. Only the LCD task writes it.
extern bool spot_enable_flag;

}  // namespace orv
