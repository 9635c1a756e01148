// The task "tMVX_DTMF", and the tones of the twelve digits.
#include "pform/application/dsp/dtmf/dtmf_task.h"

#include <array>
#include <string_view>

#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/dtmf/event_sender.h"
#include "pform/application/dsp/tone/tone_program.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/sync.h"
#include "port/task.h"

namespace orv {
namespace {

struct DigitTone {
  std::uint16_t low;
  std::uint16_t high;
};

constexpr std::array<DigitTone, kDigitKeys.size()> def_dtmf_tone_table{{
    {941, 1336},
    {697, 1209},
    {697, 1336},
    {697, 1477},
    {770, 1209},
    {770, 1336},
    {770, 1477},
    {852, 1209},
    {852, 1336},
    {852, 1477},
    {941, 1209},
    {941, 1477},
}};

constexpr std::uint16_t kDigitLevel = 7770;
constexpr unsigned kDigitMilliseconds = 100;
constexpr int kPaceMilliseconds = 190;
constexpr std::string_view kTaskName = "tMVX_DTMF";

/// 0 sends digits as tones inside the voice, anything else as RFC 2833 events.
int dtmf_type = 1;
port::MsgQId DTMF_msgQID = port::MsgQId::none;

int play_digit(int channel, unsigned digit, ToneDirection direction,
               std::uint16_t level = kDigitLevel, unsigned milliseconds = kDigitMilliseconds) {
  if (digit >= def_dtmf_tone_table.size()) return 0;
  ToneProgram(direction)
      .frequency(def_dtmf_tone_table[digit].low, level)
      .frequency(def_dtmf_tone_table[digit].high, level)
      .segment(0b11, milliseconds)
      .end()
      .send(channel);
  return 1;
}

int PlayReceivedDTMF(int channel, unsigned digit, std::uint8_t payload_type) {
  if (digit >= def_dtmf_tone_table.size()) return 0;
  channel_record(0).rfc2833_payload_type = payload_type;
  channel_record(1).rfc2833_payload_type = payload_type;
  return play_digit(channel, digit, TONE_FOLLOWING);
}

int kp_send_dtmf(int channel, unsigned digit, std::uint8_t payload_type) {
  channel_record(0).rfc2833_payload_type = payload_type;
  channel_record(1).rfc2833_payload_type = payload_type;
  if (dtmf_type == 0) {
    port::printf("kp_send_dtmf:%d\n", digit);
    return play_digit(channel, digit, TONE_TO_BOTH);
  }
  if (digit >= kDigitKeys.size()) return 0;
  mDTMF_InitPayload(payload_type);
  mDTMF_Send(kDigitKeys.substr(digit, 1));
  return PlayReceivedDTMF(channel, digit, payload_type);
}

int gen_dtmf(int channel, unsigned digit) {
  return play_digit(channel, digit, TONE_TO_TELEPHONE, 2320, 150);
}

void DTMF_TASK(std::uintptr_t payload_type) {
  for (;;) {
    std::byte digit{};
    if (port::msgQReceive(DTMF_msgQID, {&digit, 1}, port::WAIT_FOREVER) == port::ERROR) {
      port::taskDelay(10);
      continue;
    }
    kp_send_dtmf(0, std::to_integer<unsigned>(digit), static_cast<std::uint8_t>(payload_type));
    port::taskDelay(port::ms_to_ticks(kPaceMilliseconds));
  }
}

void start_task(std::uint8_t payload_type) {
  port::logMsg("tMVX_DTMF is created\n");
  if (DTMF_msgQID != port::MsgQId::none) {
    port::logMsg(port::msgQDelete(DTMF_msgQID) == port::OK
                     ? " msgQ is already created, such that, this queue is deleted successfully\n"
                     : " To delete msgQ is failed\n");
  }
  DTMF_msgQID = port::msgQCreate(30, 4);
  if (DTMF_msgQID == port::MsgQId::none) port::logMsg("Err - msgQCreate\n");
  if (port::taskSpawn(kTaskName, 45, 16384, DTMF_TASK, payload_type) == port::TaskId::none) {
    port::logMsg("ERR - tMVX_DTMF is not created\n");
  }
}

}  // namespace

void key_buffer_for_dtmf(int /*channel*/, std::uint8_t digit, std::uint8_t payload_type) {
  if (port::taskNameToId(kTaskName) == port::TaskId::none) start_task(payload_type);
  const std::byte message{digit};
  if (port::msgQSend(DTMF_msgQID, {&message, 1}, port::NO_WAIT) != port::OK) {
    port::logMsg("msgQSend Failed -- key_buffer_for_dtmf()\n");
  }
}

void discard_pending_digits() {
  std::byte digit{};
  while (port::msgQReceive(DTMF_msgQID, {&digit, 1}, port::NO_WAIT) != port::ERROR) {
  }
  mDTMF_Flush();
}

SHELL_VARIABLE(dtmf_type);
SHELL_ROUTINE(gen_dtmf);
SHELL_ROUTINE(kp_send_dtmf);
SHELL_ROUTINE(PlayReceivedDTMF);
SHELL_ROUTINE(key_buffer_for_dtmf);

}  // namespace orv
