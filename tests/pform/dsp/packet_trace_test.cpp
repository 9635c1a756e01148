// The trace in memory that follows the RFC 2833 sender, and the shell's aids for looking at
// packets: what each prints, character for character.
#include "pform/application/dsp/dtmf/packet_trace.h"

#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/board/bus.h"
#include "host/program/events.h"
#include "port/shell.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

class PacketTrace : public testing::Test, host::Events {
 protected:
  PacketTrace() { host::report_events_to(this); }
  ~PacketTrace() override {
    host::report_events_to(nullptr);
    shell("trace_init");
  }

  /// Calls a routine of the shell, or sets a variable, and keeps what it gave back.
  std::string shell(std::string_view name, const std::vector<port::ShellValue>& arguments = {}) {
    printed_.clear();
    const port::ShellSymbol* symbol = port::ShellSymbol::first;
    while (symbol != nullptr && symbol->name != name) symbol = symbol->next;
    EXPECT_NE(symbol, nullptr) << name << " is not in the shell";
    if (symbol == nullptr) return {};
    const std::optional<port::ShellValue> value = symbol->invoke(arguments);
    EXPECT_TRUE(value.has_value()) << name;
    result = value.value_or(port::ShellValue{}).number;
    return std::exchange(printed_, {});
  }

  std::int64_t result = 0;
  host::Memory memory{0xA4000000, 0x1000, std::chrono::nanoseconds(100)};

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

// An entry is taken only while the shell's level is its own, and each starts on a line of its
// own with its running count.
TEST_F(PacketTrace, KeepsTheEntriesOfTheChosenLevelAndPrintsEachByItsCount) {
  trace(0, "before any level is chosen %d", 1);
  shell("trace_level", {{.number = 2}});
  trace(1, "[0] %s() %s:%d,dtmf=%s,size=%d\n", "mDTMF_Send", "event_sender.cpp", 10, "5", 1);
  trace(2, "[1] %s() %s:%d, rv=%d\n", "mDTMF_Send", "event_sender.cpp", 20, 0);
  trace(3, "a level above");
  trace(2, "second %s", "entry");

  EXPECT_EQ(shell("trace_printf", {{.number = 0}}), "\n[00000]before any level is chosen 1");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shell("trace_printf", {{.number = 1}}),
            "\n[00001][1] mDTMF_Send() event_sender.cpp:20, rv=0\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shell("trace_printf", {{.number = 2}}), "\n[00002]second entry");
  EXPECT_EQ(shell("trace_printf", {{.number = 3}}), "");
  EXPECT_EQ(result, 0);

  // Starting again forgets the entries, the count and the level.
  shell("trace_init");
  EXPECT_EQ(shell("trace_printf", {{.number = 0}}), "");
  EXPECT_EQ(result, 0);
  trace(2, "not at level 0");
  trace(0, "first again");
  EXPECT_EQ(shell("trace_printf", {{.number = 0}}), "\n[00000]first again");
}

// An entry, its count included, holds at most 510 characters: a longer text is cut.
TEST_F(PacketTrace, CutsAnEntryAt510Characters) {
  const std::string text(600, 'x');
  trace(0, "%s", text.c_str());
  trace(0, "%s", text.substr(0, 502).c_str());
  for (const int count : {0, 1}) {
    EXPECT_EQ(shell("trace_printf", {{.number = count}}),
              "\n[0000" + std::to_string(count) + "]" + text.substr(0, 502))
        << count;
  }
}

// Of 4000 entries of 500 characters the megabyte holds about 2000: the rest are dropped, unless
// the option lets the trace start again at the front.
TEST_F(PacketTrace, AFullTraceTakesNoMoreUnlessItMayStartAgain) {
  const std::string text(492, 'x');
  for (int entry = 0; entry < 4000; ++entry) trace(0, "%s", text.c_str());
  EXPECT_EQ(shell("trace_printf", {{.number = 2000}}), "\n[02000]" + text);
  EXPECT_EQ(shell("trace_printf", {{.number = 2100}}), "");
  EXPECT_EQ(shell("trace_printf", {{.number = 3999}}), "");

  shell("trace_init");
  shell("trace_opt", {{.number = 1}});
  for (int entry = 0; entry < 4000; ++entry) trace(0, "%s", text.c_str());
  EXPECT_EQ(shell("trace_printf", {{.number = 3999}}), "\n[03999]" + text);
  EXPECT_EQ(shell("trace_printf", {{.number = 2100}}), "\n[02100]" + text);
  EXPECT_EQ(shell("trace_printf", {{.number = 1000}}), "") << "written over";
}

// The trace is full once it has passed 0xFFE00 bytes, however little the next entry needs.
TEST_F(PacketTrace, IsFullOnlyPast0xFFE00Bytes) {
  // Entries of 500 bytes, 8 of them the count, and a last one that ends at 0xFFE00 or a byte past.
  constexpr int kWholeEntries = 2096;
  const std::string text(492, 'x');
  for (const auto& [last_text, taken] : {std::pair{56U, true}, std::pair{57U, false}}) {
    shell("trace_init");
    for (int entry = 0; entry < kWholeEntries; ++entry) trace(0, "%s", text.c_str());
    trace(0, "%s", std::string(last_text, 'y').c_str());
    trace(0, "z");
    EXPECT_EQ(shell("trace_printf", {{.number = kWholeEntries + 1}}), taken ? "\n[02097]z" : "")
        << last_text;
  }
}

TEST_F(PacketTrace, DumpsBytesInHexadecimalAndAsCharacters) {
  using namespace std::string_view_literals;
  const std::string_view bytes = "RTP\x80\x65\x00\x01 event ~{}\x7f\xff\n end"sv;
  std::ranges::copy(bytes, memory.bytes().begin() + 0x100);
  tests::in_task([&] {
    const std::int64_t address = 0xA4000100;
    EXPECT_EQ(shell("dump", {{.number = address}, {.number = 20}, {.number = 0}}),
              "\n+00 | 52 54 50 80 65 00 01 20 65 76 65 6e 74 20 7e 7b |RTP.e.. event ~{"
              "\n+10 | 7d 7f ff 0a                                     |}...            \n");
    EXPECT_EQ(shell("dump", {{.number = address}, {.number = 10}, {.number = 4}}),
              "\n+00 | 52 54 50 80 |RTP."
              "\n+04 | 65 00 01 20 |e.. "
              "\n+08 | 65 76       |ev  \n");
    EXPECT_EQ(shell("dump", {{.number = address}, {.number = 8}, {.number = 8}}),
              "\n+00 | 52 54 50 80 65 00 01 20 |RTP.e.. \n");
    EXPECT_EQ(shell("mMEM_Dump", {{.text = "head"}, {.number = address}, {.number = 17}}),
              ">>> | head, size=17"
              "\n+00 | 52 54 50 80 65 00 01 20 65 76 65 6e 74 20 7e 7b |RTP.e.. event ~{"
              "\n+10 | 7d                                              |}               \n");
    // No size, or less, dumps no byte.
    for (const std::int64_t size : {0, -5}) {
      EXPECT_EQ(shell("mMEM_Dump", {{.text = "none"}, {.number = address}, {.number = size}}),
                ">>> | none, size=" + std::to_string(size) + "\n")
          << size;
    }
  });
}

TEST_F(PacketTrace, PrintsTheTwoAddressesOfAPacket) {
  EXPECT_EQ(shell("printIPAddresses", {{.number = 0x0A000001}, {.number = 0xC0A801FE}}),
            "\n    source ip: 10.0.0.1,  dest ip: 192.168.1.254\n");
}

}  // namespace
}  // namespace orv
