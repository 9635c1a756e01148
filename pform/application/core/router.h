// The one doorway into the application core.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/address.h"
#include "pform/application/core/app_message.h"

namespace orv {

// Queued for the main task. Tasks and interrupts may send, and never wait. The result is 0 when
// the message was refused: there is no main task yet, or 20 messages are waiting for it.

/// `event` is a `uiu_event`, and `key` a `uiu_keyid`.
int cm_send_to_uiu_message(std::uint8_t event, std::uint8_t key = 0, std::uint32_t argument = 0);
/// `kind` is a `network_event`, which says what the other arguments are.
int cm_send_to_network_message(std::uint8_t kind, std::uint8_t a = 0, std::uint8_t b = 0,
                               std::string_view text = {});

// Carried out at once, in the caller's task. Each returns 1.

enum dsp_request : std::uint8_t {
  DSP_EVENT_MODE = 0,    ///< A `DspMode`, and its value.
  DSP_EVENT_TONE = 1,    ///< A tone, and a count.
  DSP_EVENT_RING = 2,    ///< A pattern, and a count.
  DSP_EVENT_BEEP = 3,    ///< A level.
  DSP_EVENT_VOLUME = 4,  ///< A `DspVolume`, and a level.
  DSP_EVENT_ERROR = 6,
  DSP_EVENT_DTMF = 7,  ///< A dialled digit.
};
int cm_send_to_dsp_message(std::uint8_t kind, std::uint8_t a = 0, std::uint8_t b = 0);

enum rtp_request : std::uint8_t { RTP_EVENT_START = 0, RTP_EVENT_STOP = 1 };
/// A start with a packet time below 10 ms is ignored.
int cm_send_to_rtp_message(std::uint8_t kind, std::uint8_t coding_type = 0,
                           std::uint8_t packet_time = 0, base::Endpoint local = {},
                           base::Endpoint remote = {});

/// As `lcd_report_message` and `led_report_message`.
int cm_send_to_lcd_message(std::uint8_t type, std::uint8_t command, std::uint8_t value = 0,
                           std::string_view text = {});
int cm_send_to_led_message(std::uint8_t type, std::uint32_t index, std::uint8_t colour,
                           std::uint8_t rate = 0);

/// How many messages wait for the main task; 1 when it has no queue.
int cm_message_count();

}  // namespace orv
