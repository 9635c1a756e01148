// The DSP commands that only a developer sends, from the operating system's shell, word by word.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/shell.h"
#include "port/task.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/support/console_listener.h"
#include "tests/support/shell_routine.h"
#include "tests/support/trace_lines.h"

namespace orv {
namespace {

using testing::ElementsAre;

/// Calls a routine of the shell by its name, as a developer types it.
void type(std::string_view name, const std::vector<std::int64_t>& numbers) {
  tests::call_numbers(name, numbers);
}

// Its one word holds a bit for each of the four flags, the first flag lowest.
TEST_F(CommandLog, ThePacketTraceCommandCarriesABitForEachFlag) {
  with_fifos([&] {
    const struct {
      std::vector<std::int64_t> flags;
      std::uint16_t word;
    } cases[] = {
        {{1, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 2},  {{0, 0, 1, 0}, 4},
        {{0, 0, 0, 1}, 8}, {{1, 1, 1, 1}, 15}, {{0, 0, 0, 0}, 0},
    };
    for (const auto& [flags, word] : cases) {
      std::vector<std::int64_t> arguments{0};
      arguments.insert(arguments.end(), flags.begin(), flags.end());
      type("dsp_pcm_pkttrace", arguments);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1U) << word;
      EXPECT_EQ(sent[0].code, 71);
      EXPECT_THAT(sent[0].payload, ElementsAre(word));
    }
  });
}

// Each command that only the shell sends carries the words of its row in the interface's table,
// with the arguments after the channel in their places and every unlisted word zero.
TEST_F(CommandLog, EachShellCommandSendsTheWordsOfItsRow) {
  with_fifos([&] {
    const struct {
      const char* routine;
      std::vector<std::int64_t> arguments;
      std::uint16_t code;
      Words payload;
    } cases[] = {
        {"dsp_pcm_loopback_mode", {0, 5}, 7, {5}},
        {"dsp_status_request", {0}, 8, {}},
        {"dsp_tone_on3",
         {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         10,
         {11, 12, 0, 0, 13, 14, 0, 0, 0x1001, 15, 16, 17, 18,
          19, 20, 0, 0, 0,  0,  0, 0, 0,      0,  0,  0}},
        {"dsp_aer_mute_indication", {0, 1}, 19, {1}},
        {"dsp_snd_loopback_on", {0}, 36, {}},
        {"dsp_snd_loopback_off", {0}, 37, {}},
        {"dsp_rcv_loopback_on", {0}, 38, {}},
        {"dsp_rcv_loopback_off", {0}, 39, {}},
        {"dsp_pcm_pattern_det_ctrl", {0, 1, 2, 3, 4}, 46, {1, 2, 3, 4}},
        {"dsp_pattern_generation_control", {0, 6, 7}, 58, {6, 7}},
        {"dsp_analog_codec_reg_ctrl", {0, 4, 3, 2, 1}, 84, {4, 3, 2, 1}},
        {"dsp_req_voice_notification", {0}, 89, {}},
        {"dsp_slim_config", {0, 5}, 95, {5}},
        {"dsp_slim_config", {0, 6}, 95, {0}},
        {"dsp_channel_state", {0}, 2058, {1, 0, 0, 0}},
        {"dsp_trans_commit", {0}, 2068, {}},
        {"dsp_vqm_control", {0}, 2078, {3, 0, 0}},
        {"dsp_security_ctrl", {0, 9}, 2088, {9}},
        {"dsp_security_prof", {0}, 2090, {}},
    };
    for (const auto& [routine, arguments, code, payload] : cases) {
      type(routine, arguments);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1U) << routine;
      EXPECT_EQ(sent[0].code, code) << routine;
      EXPECT_EQ(sent[0].payload, payload) << routine;
    }
  });
}

/// Bytes packed two to a word, the first in the high half; an odd last byte has a zero beside it.
Words packed(std::string_view bytes) {
  Words words;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const auto high = static_cast<std::uint8_t>(bytes[at]);
    const auto low = at + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[at + 1]) : 0;
    words.push_back(static_cast<std::uint16_t>(high << 8 | low));
  }
  return words;
}

std::string item(char type, std::string_view text) {
  return std::string{type, static_cast<char>(text.size())} + std::string(text);
}

// The caller-id block holds the date and time, the number and the name, each with its type and
// length; a missing date and name have their defaults, a missing number is left out, and a number
// and name of more than 86 characters together are refused.
TEST_F(CommandLog, TheCallerIdCommandCarriesTheDateTheNumberAndTheName) {
  with_fifos([&] {
    using tests::shell_text;
    const std::string longest_name(86 - 4, 'n');
    const struct {
      std::vector<port::ShellValue> arguments;
      std::string block;
      std::uint16_t mode;
    } cases[] = {
        {{{1}, {}, {}, {}, {3}}, item(1, "01020304") + item(7, "unknown"), 3},
        {{{1}, shell_text(""), shell_text(""), shell_text(""), {0}},
         item(1, "01020304") + item(7, "unknown"),
         0},
        {{{1}, shell_text("12291405"), shell_text("5551234"), shell_text("Ann Lee"), {1}},
         item(1, "12291405") + item(2, "5551234") + item(7, "Ann Lee"),
         1},
        {{{1}, {}, shell_text("1234"), shell_text(longest_name), {2}},
         item(1, "01020304") + item(2, "1234") + item(7, longest_name),
         2},
    };
    for (const auto& [arguments, block, mode] : cases) {
      EXPECT_EQ(tests::call_number("dsp_caller_id_ctrl", arguments), 0) << block;
      Words payload{1, mode, 0, 0x80, static_cast<std::uint16_t>(block.size())};
      for (const std::uint16_t word : packed(block)) payload.push_back(word);
      EXPECT_THAT(taken(), ElementsAre(Command{static_cast<std::uint16_t>(8 + 10 + block.size()),
                                               0x0802, 47, payload}))
          << block;
    }
    EXPECT_EQ(tests::call_number("dsp_caller_id_ctrl",
                                 {{0}, {}, shell_text("12345"), shell_text(longest_name), {0}}),
              0xFF);
    EXPECT_THAT(taken(), testing::IsEmpty()) << "87 characters";
  });
}

// The count of three-byte entries comes first; more than 16, or more than are given, are refused.
TEST_F(CommandLog, TheConnectionRequestCarriesItsCountAndEachThreeByteEntry) {
  with_fifos([&] {
    using tests::shell_text;
    const std::string sixteen(3 * 16, 'e');
    const struct {
      std::int64_t count;
      std::string entries;
      std::string sent;
    } cases[] = {
        {0, "", ""},
        {1, "abc", "abc"},
        {2, "abcdefgh", "abcdef"},
        {16, sixteen, sixteen},
    };
    for (const auto& [count, entries, sent] : cases) {
      EXPECT_EQ(tests::call_number("dsp_conn_req", {{0}, {count}, shell_text(entries)}), 0)
          << count;
      Words payload{static_cast<std::uint16_t>(count)};
      for (const std::uint16_t word : packed(sent)) payload.push_back(word);
      EXPECT_THAT(taken(), ElementsAre(Command{static_cast<std::uint16_t>(8 + 2 + sent.size()),
                                               0x0801, 2085, payload}))
          << count;
    }
    for (const auto& [count, entries] :
         {std::pair<std::int64_t, std::string>{17, sixteen + "eee"}, {2, "abcde"}}) {
      EXPECT_EQ(tests::call_number("dsp_conn_req", {{0}, {count}, shell_text(entries)}), 0xFF)
          << count;
      EXPECT_THAT(taken(), testing::IsEmpty()) << count;
    }
  });
}

// These entry points exist for the developer's scripts, but the DSP has no use for their
// commands: they send nothing, and answer 0 as a sender does when nothing failed.
TEST_F(CommandLog, TheEntryPointsWithoutACommandSendNothing) {
  with_fifos([&] {
    for (const char* routine :
         {"dsp_bert_mode", "dsp_bidir_silence_det_ctrl", "dsp_boot_core_control",
          "dsp_channel_rst_request", "dsp_dc_offset_filter_ctrl", "dsp_digitsig_rqst",
          "dsp_get_ecpath_coeff", "dsp_mem_read", "dsp_mem_write",
          "dsp_multiple_tone_detect_config", "dsp_net_encap_control", "dsp_security_key_ctrl",
          "dsp_send_packet", "dsp_sys_dbg_request"}) {
      const port::ShellSymbol* symbol = port::ShellSymbol::first;
      while (symbol != nullptr && std::string_view(symbol->name) != routine) symbol = symbol->next;
      ASSERT_NE(symbol, nullptr) << routine;
      const std::optional<port::ShellValue> result = symbol->invoke({});
      ASSERT_TRUE(result.has_value()) << routine;
      EXPECT_EQ(result->number, 0) << routine;
      EXPECT_THAT(taken(), testing::IsEmpty()) << routine;
    }
  });
}

/// Signed values as the DSP's words, with runs of zeros between them.
Words coefficients(std::initializer_list<std::vector<int>> parts) {
  Words words;
  for (const std::vector<int>& part : parts) {
    for (const int value : part) words.push_back(static_cast<std::uint16_t>(value));
  }
  return words;
}

/// The trace of the commands, shown from level 1.
class TracedCommands : public TracedCommandLog {
 protected:
  TracedCommands() : TracedCommandLog(SPY_ENTER) {}
};

// Each command is traced with its channel, or "*" for none, its name, its code and the length
// written, which is rounded up to whole 32-bit words.
TEST_F(TracedCommands, EachCommandIsTracedWithItsChannelNameCodeAndWrittenLength) {
  with_trace([&] {
    const struct {
      std::function<void()> send;
      const char* line;
    } cases[] = {
        {[] { dsp_ipp_mode_control(0, 1); },
         "DSPAPI:TCID(0) Tx='ipp_mode_control(START)'(1049), Len=12"},
        {[] { dsp_ipp_mode_control(1, 2); },
         "DSPAPI:TCID(1) Tx='ipp_mode_control(END)'(1049), Len=12"},
        {[] { dsp_tone_off(1); }, "DSPAPI:TCID(1) Tx='tone_off'(9), Len=12"},
        {[] { dsp_open_channel(0); }, "DSPAPI:TCID(0) Tx='open_channel'(2051), Len=8"},
        {[] { dsp_hw_config(1); }, "DSPAPI:TCID(*) Tx='hw_config'(80), Len=64"},
    };
    for (const auto& [send, line] : cases) {
      send();
      EXPECT_THAT(traced(), ElementsAre(line)) << line;
      EXPECT_EQ(taken().size(), 1U) << line;
    }
  });
}

// The equalizer has a set of 42 coefficients for hands-free (1) and one for the handset (2), each
// sent under its own name; any other set sends nothing.
TEST_F(TracedCommands, TheEqualizerSendsTheHandsFreeOrTheHandsetCoefficients) {
  const std::vector<int> six(6, 0);
  const Words hands_free =
      coefficients({{16384, -32113, 15735},
                    six,
                    {32767, -31227, 15735},
                    six,
                    {31681, -27317, -3146, 9183, -11967, 5446, -12163, 11494, -5451},
                    std::vector<int>(10, 0),
                    {-1, -1, 1, 0, 3}});
  const Words handset = coefficients({{16384, -17313, 13338},
                                      six,
                                      {32767, -31119, 15840},
                                      six,
                                      {-5039, -6723, 16418, 811, -5504},
                                      std::vector<int>(14, 0),
                                      {-1, -5, 1, 0, 8}});
  with_trace([&] {
    const struct {
      std::int64_t set;
      const Words* values;
      const char* name;
    } cases[] = {
        {1, &hands_free, "equalizer_config(Handsfree)"},
        {2, &handset, "equalizer_config(Handset)"},
        {0, nullptr, nullptr},
        {3, nullptr, nullptr},
    };
    for (const auto& [set, values, name] : cases) {
      // A set that was sent answers as a command that was written; one that sends nothing has
      // failed at nothing either.
      EXPECT_EQ(tests::call_number("dsp_equalizer_config", {{.number = 0}, {.number = set}}), 0)
          << set;
      const std::vector<std::string> lines = traced();
      const std::vector<Command> sent = taken();
      if (values == nullptr) {
        EXPECT_THAT(sent, testing::IsEmpty()) << set;
        EXPECT_THAT(lines, testing::IsEmpty()) << set;
        continue;
      }
      ASSERT_EQ(values->size(), 42U);
      Words payload{7, 0, 1, 2, 42};
      payload.insert(payload.end(), values->begin(), values->end());
      EXPECT_THAT(sent, ElementsAre(Command{8 + 94, 0x0801, 2097, payload})) << set;
      EXPECT_THAT(lines,
                  ElementsAre("DSPAPI:TCID(0) Tx='" + std::string(name) + "'(2097), Len=104"))
          << set;
    }
  });
}

// The recorder takes channel 1: both sides of channel 0 are mixed into it, at its own gains.
TEST_F(CommandLog, RecordingMixesBothSidesOfChannel0IntoChannel1) {
  with_fifos([&] {
    type("enable_recording", {});
    const std::vector<Command> sent = taken();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0], (Command{16, 0x0801, 48, {0, 0, 1, 0}}));
    EXPECT_EQ(sent[1], (Command{16, 0x0801, 48, {0, 1, 1, 0}}));
    EXPECT_EQ(sent[2], (Command{24, 0x0802, 62, {15, 0, 0, 30, 0, 0, 0, 0}}));
  });
}

// The shell's gain-control option starts on, and each switch says which way it went.
TEST(GainControlOption, IsShownAsItWasLastSet) {
  tests::Console console;
  const std::string shown_on = "\n# AGC=Enable\n==============\n";
  type("show_agc", {});
  EXPECT_EQ(console.take(), shown_on);
  type("set_agc_disable", {});
  EXPECT_EQ(console.take(), "\n## Automatic gain contro disable...\n");
  type("show_agc", {});
  EXPECT_EQ(console.take(), "\n# AGC=Disable\n==============\n");
  type("set_agc_enable", {});
  EXPECT_EQ(console.take(), "\n## Automatic gain control enable...\n");
  type("show_agc", {});
  EXPECT_EQ(console.take(), shown_on);
}

}  // namespace
}  // namespace orv
