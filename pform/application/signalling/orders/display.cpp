// The server's orders to the display: texts, the clock, the call duration and the ticker.
#include <algorithm>
#include <array>

#include "pform/application/core/router.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/signalling/spot_news.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/vxworks/mxp/src/calendar.h"
#include "port/clock.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr std::size_t kStreamBytes = 80;
constexpr std::size_t kLongestText = 32;
constexpr std::uint8_t kEndOfStream = 0;

/// The server's codes in a display stream.
enum NormalDgpLcdCode : std::uint8_t {
  NORMAL_DGP_LCD_DATA_LCD_ALLCLR = 1,
  NORMAL_DGP_LCD_DATA_LCD_UPPCLR,
  NORMAL_DGP_LCD_DATA_LCD_LOWCLR,
  NORMAL_DGP_LCD_DATA_LCD_CRON,
  NORMAL_DGP_LCD_DATA_LCD_CROFF,
  NORMAL_DGP_LCD_DATA_LCD_SFTLEFT,
  NORMAL_DGP_LCD_DATA_LCD_SFTRGHT,
  NORMAL_DGP_LCD_DATA_LCD_CHAR,
  NORMAL_DGP_LCD_DATA_LCD_DLICAN,
  NORMAL_DGP_LCD_DATA_LCD_DGPCAN,
  NORMAL_DGP_LCD_DATA_LCD_CRHOME,
  NORMAL_DGP_LCD_DATA_LCD_BLANK,
  NORMAL_DGP_LCD_DATA_LCD_CRDEC_NOSFT,
  NORMAL_DGP_LCD_DATA_LCD_CRDEC_SFT,
  NORMAL_DGP_LCD_DATA_LCD_CRINC_NOSFT,
  NORMAL_DGP_LCD_DATA_LCD_CRINC_SFT,
  NORMAL_DGP_LCD_DATA_LCD_DIF_CRF_BLF,
  NORMAL_DGP_LCD_DATA_LCD_DIF_CRF_BLO,
  NORMAL_DGP_LCD_DATA_LCD_DIF_CRO_BLF,
  NORMAL_DGP_LCD_DATA_LCD_DIF_CRO_BLO,
  NORMAL_DGP_LCD_DATA_LCD_DIO_CRF_BLF,
  // 22 has no meaning, and ends the stream.
  NORMAL_DGP_LCD_DATA_LCD_DIO_CRO_BLF = 23,
  NORMAL_DGP_LCD_DATA_LCD_DIO_CRO_BLO,
  NORMAL_DGP_LCD_DATA_LCD_CRM_SFTLEFT,
  NORMAL_DGP_LCD_DATA_LCD_CRM_SFTRGHT,
  NORMAL_DGP_LCD_DATA_LCD_DISFT_SFTLEFT,
  NORMAL_DGP_LCD_DATA_LCD_DISFT_SFTRGHT,
  NORMAL_DGP_LCD_DATA_LCD_CRPOS,
  NORMAL_DGP_LCD_DATA_LCD_2CHAR,
  NORMAL_DGP_LCD_DATA_LCD_DATE,
};

enum class Operand : std::uint8_t { none, position, text };

/// The codes from `first` to `last` of a display stream, and the LCD task's code for the first.
struct StreamCodes {
  std::uint8_t first;
  std::uint8_t last;
  Operand operand;
  std::uint8_t lcd_code;
};

/// Any other code ends the stream.
constexpr StreamCodes kStreamCodes[] = {
    // The clears, and the cursor on and off.
    {NORMAL_DGP_LCD_DATA_LCD_ALLCLR, NORMAL_DGP_LCD_DATA_LCD_CROFF, Operand::none, LCD_ALLCLR},
    {NORMAL_DGP_LCD_DATA_LCD_SFTLEFT, NORMAL_DGP_LCD_DATA_LCD_SFTRGHT, Operand::position,
     LCD_SFTLEFT},
    {NORMAL_DGP_LCD_DATA_LCD_CHAR, NORMAL_DGP_LCD_DATA_LCD_CHAR, Operand::text,
     LCD_DATA_DGP_LCD_CHAR},
    // The controller's modes, from 8 up to `LCD_DISPLAY_ON_CROFF`.
    {NORMAL_DGP_LCD_DATA_LCD_DLICAN, NORMAL_DGP_LCD_DATA_LCD_DIO_CRF_BLF, Operand::none, 8},
    {NORMAL_DGP_LCD_DATA_LCD_DIO_CRO_BLF, NORMAL_DGP_LCD_DATA_LCD_DISFT_SFTRGHT, Operand::none,
     LCD_DISPLAY_ON_CRON},
    {NORMAL_DGP_LCD_DATA_LCD_CRPOS, NORMAL_DGP_LCD_DATA_LCD_CRPOS, Operand::position, LCD_CRPOS},
    // To `LCD_DATA_DGP_LCD_2CHAR` and `DATE_DATA`.
    {NORMAL_DGP_LCD_DATA_LCD_2CHAR, NORMAL_DGP_LCD_DATA_LCD_DATE, Operand::text,
     LCD_DATA_DGP_LCD_2CHAR},
};

/// Carries out the command at `at`. Returns how many bytes it takes, or 0 when it is none.
std::size_t run_command(const ServerMessage& order, std::size_t at) {
  const std::uint8_t code = order.u8(at);
  const StreamCodes* const row = std::ranges::find_if(kStreamCodes, [code](const auto& codes) {
    return code >= codes.first && code <= codes.last;
  });
  if (row == std::end(kStreamCodes)) return 0;

  const auto lcd_code = static_cast<std::uint8_t>(row->lcd_code + (code - row->first));
  const std::uint8_t operand = order.u8(at + 1);
  switch (row->operand) {
    case Operand::none:
      cm_send_to_lcd_message(LCD_MSG_COMMAND, lcd_code);
      return 1;
    case Operand::position:
      cm_send_to_lcd_message(LCD_MSG_COMMAND, lcd_code, operand);
      return 2;
    case Operand::text:
      const std::string_view text = order.text(at + 2, operand).substr(0, kLongestText);
      if (operand != 0) cm_send_to_lcd_message(LCD_MSG_DATA, lcd_code, 0, text);
      return 2 + std::size_t{operand};
  }
  return 0;
}

enum DurationControl : std::uint8_t { kStartFrom = 0, kStart = 1, kStop = 2, kPlace = 3 };

std::uint8_t from_bcd(std::uint8_t bcd) {
  return static_cast<std::uint8_t>((bcd >> 4U) * 10 + (bcd & 0xFU));
}

void start_duration(std::uint8_t minutes, std::uint8_t seconds) {
  const std::array start{minutes, seconds};
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_DURATION_START, 0, base::as_text(start));
}

void control_ticker(std::uint8_t command, std::uint8_t line = 0) {
  cm_send_to_lcd_message(LCD_MSG_SPOT_CONTROL, command, line);
}

/// The text of an HXR spot or emergency message.
std::string_view notice_text(const ServerMessage& order) {
  return order.text(8, order.u8(7));
}

bool first_time = true;

}  // namespace

void kp_fn_normal_dgp_lcd(const ServerMessage& order) {
  std::size_t at = 1;
  while (at <= kStreamBytes) {
    const std::size_t taken = run_command(order, at);
    if (taken == 0) break;
    at += taken;
  }
  if (order.u8(at) == kEndOfStream) cm_send_to_lcd_message(LCD_MSG_COMMAND, kEndOfStream);
}

void kp_fn_normal_dgp_date(const ServerMessage& order) {
  port::printf("dgp_date normal_dgp_date->week = %d\n", order.u8(2));
  const std::int64_t time = to_seconds({.year = 2000 + order.u8(8),
                                        .month = order.u8(4),
                                        .day = order.u8(3),
                                        .hour = order.u8(5),
                                        .minute = order.u8(6),
                                        .second = order.u8(7)});
  // The system clock is set once, so that the trace's times never jump.
  if (first_time) {
    port::clock_settime({.seconds = time});
    first_time = false;
  } else {
    lcd_set_difftime(time);
  }
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_TIME_GET);
  uptime_start();
}

void kp_fn_normal_duration(const ServerMessage& order) {
  switch (order.u8(1)) {
    case kStartFrom:
      start_duration(from_bcd(order.u8(2)), from_bcd(order.u8(3)));
      break;
    case kStart:
      start_duration(0, 0);
      break;
    case kStop:
      cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_DURATION_STOP);
      break;
    case kPlace:
      cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_DURATION_POS, order.u8(2));
      break;
    default:
      break;
  }
}

void kp_fn_normal_disp_info(const ServerMessage& order) {
  const std::uint8_t command = order.u8(2);
  Xspy(kp_mcb.spy_key, SPY_FATAL, "KP: normal_disp_info");
  Xspy(kp_mcb.spy_key, SPY_FATAL, "    - sub_id    : %d", order.u8(0));
  Xspy(kp_mcb.spy_key, SPY_FATAL, "    - serv_type : %d", order.u8(1));
  Xspy(kp_mcb.spy_key, SPY_FATAL, "    - command   : %d", command);
  Xspy(kp_mcb.spy_key, SPY_FATAL, "    - position  : %d", order.u8(4));
  if (kp_is_hxr()) return;
  control_ticker(command == 1 ? LCD_SPOT_START : LCD_SPOT_STOP);
  port::printf("%s\n", command == 1 ? "spot news started!!!" : "spot news stop!!!");
}

void kp_fn_large_spot_news(const ServerMessage& order) {
  const std::uint16_t length = order.be16(0);
  set_spot_news(order.text(2, length));
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: large_spot_news");
  Xspy(kp_mcb.spy_key, SPY_ENTER, "length = %x, news[0]     = 0x%x", length, order.u8(2));
  Xspy(kp_mcb.spy_key, SPY_ENTER, "news          = %.*s", static_cast<int>(spot_news().size()),
       spot_news().data());
  control_ticker(LCD_SPOT_NEWS, 1);
}

void kp_fn_large_spot(const ServerMessage& order) {
  const std::uint8_t command = order.header().hdr_code;
  if (command == LCD_SPOT_NEWS || command == 8 || command == 9) set_spot_news(notice_text(order));
  if (command >= LCD_SPOT_NEWS && command <= LCD_SPOT_START) control_ticker(command);
}

void kp_fn_large_emergency_msg(const ServerMessage& order) {
  constexpr std::uint8_t kAlertTone = 24;
  control_ticker(LCD_SPOT_DISCARD);
  if (spot_enable_flag) cm_send_to_dsp_message(DSP_EVENT_TONE, kAlertTone, 3);
  set_spot_news(notice_text(order));
  control_ticker(order.header().hdr_code);
}

}  // namespace orv
