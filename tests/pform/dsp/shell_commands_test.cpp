// The DSP commands that only a developer sends, from the operating system's shell, word by word.
#include <gmock/gmock.h>

#include <string_view>

#include "port/shell.h"
#include "tests/pform/dsp/command_log.h"

namespace orv {
namespace {

using testing::ElementsAre;

/// Calls a routine of the shell by its name, as a developer types it.
void type(std::string_view name, const std::vector<std::int64_t>& numbers) {
  const port::ShellSymbol* symbol = port::ShellSymbol::first;
  while (symbol != nullptr && symbol->name != name) symbol = symbol->next;
  ASSERT_NE(symbol, nullptr) << name << " is not in the shell";
  std::vector<port::ShellValue> arguments;
  for (const std::int64_t number : numbers) arguments.push_back({.number = number});
  ASSERT_TRUE(symbol->invoke(arguments).has_value()) << name;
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

}  // namespace
}  // namespace orv
