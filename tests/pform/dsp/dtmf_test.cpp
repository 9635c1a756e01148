// The tones of the twelve digit keys, as the telephone plays them locally, sends them in band or
// plays them for the shell, and the pace at which the DTMF task takes the keys.
#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/program/events.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/dtmf/dtmf_task.h"
#include "port/shell.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"

namespace orv {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

struct Digit {
  const char* key;
  std::uint16_t low;
  std::uint16_t high;
};

/// The rows and columns of the keypad, "*" being digit 10 and "#" digit 11.
constexpr Digit kDigits[] = {
    {"0", 941, 1336}, {"1", 697, 1209}, {"2", 697, 1336}, {"3", 697, 1477},
    {"4", 770, 1209}, {"5", 770, 1336}, {"6", 770, 1477}, {"7", 852, 1209},
    {"8", 852, 1336}, {"9", 852, 1477}, {"*", 941, 1209}, {"#", 941, 1477},
};

/// Both frequencies at `level`, toward `direction`, for one segment, then the end of the program.
Command digit_tone(const Digit& digit, std::uint16_t level, std::uint16_t direction,
                   std::uint16_t segment) {
  const Words payload{digit.low, digit.high, 0,         0,       level,  level,
                      0,         0,          direction, segment, 0x5000, 0};
  return {static_cast<std::uint16_t>(8 + 2 * payload.size()), 0x0801, 10, payload};
}

class DigitTones : public CommandLog, host::Events {
 protected:
  DigitTones() { host::report_events_to(this); }
  ~DigitTones() override {
    host::report_events_to(nullptr);
    call("dtmf_type", {1});
  }

  /// Calls a routine of the shell, or sets a variable, and gives its result.
  static std::int64_t call(std::string_view name, const std::vector<std::int64_t>& numbers) {
    const port::ShellSymbol* symbol = port::ShellSymbol::first;
    while (symbol != nullptr && symbol->name != name) symbol = symbol->next;
    EXPECT_NE(symbol, nullptr) << name;
    if (symbol == nullptr) return -1;
    std::vector<port::ShellValue> arguments;
    for (const std::int64_t number : numbers) arguments.push_back({.number = number});
    return symbol->invoke(arguments).value_or(port::ShellValue{.number = -1}).number;
  }

  std::string printed() {
    port::taskDelay(2);
    return std::exchange(printed_, {});
  }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

// 100 ms of both frequencies is the segment 0x1314; 150 ms is 0x131E.
TEST_F(DigitTones, EachDigitHasItsRowAndColumnFrequencies) {
  with_fifos([&] {
    for (int digit = 0; digit < 12; ++digit) {
      const Digit& expected = kDigits[digit];
      EXPECT_EQ(call("PlayReceivedDTMF", {0, digit, 110 + digit}), 1);
      EXPECT_THAT(taken(), ElementsAre(digit_tone(expected, 7770, 0x0001, 0x1314))) << digit;
      EXPECT_EQ(channel_record(0).rfc2833_payload_type, 110 + digit);
      EXPECT_EQ(channel_record(1).rfc2833_payload_type, 110 + digit);

      EXPECT_EQ(call("gen_dtmf", {0, digit}), 1);
      EXPECT_THAT(taken(), ElementsAre(digit_tone(expected, 2320, 0x1001, 0x131E))) << digit;

      // In band, toward the telephone and the network alike.
      call("dtmf_type", {0});
      printed();
      EXPECT_EQ(call("kp_send_dtmf", {0, digit, 96 + digit}), 1);
      EXPECT_EQ(printed(), "kp_send_dtmf:" + std::to_string(digit) + "\n");
      EXPECT_THAT(taken(), ElementsAre(digit_tone(expected, 7770, 0x1003, 0x1314))) << digit;
      EXPECT_EQ(channel_record(0).rfc2833_payload_type, 96 + digit);
      EXPECT_EQ(channel_record(1).rfc2833_payload_type, 96 + digit);

      // As events, and played here toward the telephone side alone.
      call("dtmf_type", {1});
      EXPECT_EQ(call("kp_send_dtmf", {0, digit, 101}), 1);
      EXPECT_EQ(printed(), "");
      EXPECT_THAT(taken(), ElementsAre(digit_tone(expected, 7770, 0x0001, 0x1314))) << digit;
      EXPECT_EQ(channel_record(1).rfc2833_payload_type, 101);
    }

    EXPECT_EQ(call("PlayReceivedDTMF", {0, 12, 99}), 0);
    EXPECT_EQ(channel_record(0).rfc2833_payload_type, 101) << "a larger digit sets nothing";
    EXPECT_EQ(call("gen_dtmf", {0, 12}), 0);
    EXPECT_EQ(call("kp_send_dtmf", {0, 12, 101}), 0);
    call("dtmf_type", {0});
    printed();
    EXPECT_EQ(call("kp_send_dtmf", {0, 12, 101}), 0);
    EXPECT_EQ(printed(), "kp_send_dtmf:12\n");
    EXPECT_THAT(taken(), testing::IsEmpty());
  });
}

// The task takes the keys one at a time and waits 190 ms after each.
TEST_F(DigitTones, TheTaskPlaysKeysPressedTogether190MillisecondsApart) {
  with_fifos([&] {
    call("dtmf_type", {0});
    printed();
    key_buffer_for_dtmf(0, 5, 101);
    key_buffer_for_dtmf(0, 11, 101);
    key_buffer_for_dtmf(0, 0, 101);
    port::taskDelay(500);
    const std::string first = printed();
    EXPECT_THAT(first, testing::StartsWith("tMVX_DTMF is created\n"));
    EXPECT_THAT(first, testing::EndsWith("kp_send_dtmf:5\nkp_send_dtmf:11\nkp_send_dtmf:0\n"));
    const std::vector<std::uint32_t> at = ticks();
    EXPECT_THAT(taken(), ElementsAre(digit_tone(kDigits[5], 7770, 0x1003, 0x1314),
                                     digit_tone(kDigits[11], 7770, 0x1003, 0x1314),
                                     digit_tone(kDigits[0], 7770, 0x1003, 0x1314)));
    ASSERT_EQ(at.size(), 3U);
    EXPECT_EQ(at[1] - at[0], 95U);
    EXPECT_EQ(at[2] - at[1], 95U);

    key_buffer_for_dtmf(0, 1, 101);
    port::taskDelay(100);
    EXPECT_EQ(printed(), "kp_send_dtmf:1\n") << "the task is there";
    EXPECT_THAT(taken(), ElementsAre(digit_tone(kDigits[1], 7770, 0x1003, 0x1314)));
  });

  // After a power cut the task is gone, but the processor kept its queue.
  with_fifos([&] {
    call("dtmf_type", {0});
    printed();
    key_buffer_for_dtmf(0, 2, 101);
    port::taskDelay(100);
    EXPECT_EQ(printed(),
              "tMVX_DTMF is created\n"
              " msgQ is already created, such that, this queue is deleted successfully\n"
              "kp_send_dtmf:2\n");
    EXPECT_THAT(taken(), ElementsAre(digit_tone(kDigits[2], 7770, 0x1003, 0x1314)));
  });
}

}  // namespace
}  // namespace orv
