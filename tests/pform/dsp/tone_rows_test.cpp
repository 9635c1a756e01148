// Each call-progress tone, the beep and the key click, as the DSP receives their tone programs.
#include <gmock/gmock.h>

#include "pform/application/dsp/tone/sounds.h"
#include "tests/pform/dsp/command_log.h"

namespace orv {
namespace {

using testing::ElementsAreArray;

struct Row {
  std::uint16_t count, f1, f2, level, on1, off1, on2, off2;
};

constexpr Row kRows[] = {
    {2, 350, 440, 5827, 1000, 250, 1000, 250},   {2, 480, 620, 5827, 500, 500, 500, 500},
    {2, 480, 620, 5827, 250, 250, 250, 250},     {2, 350, 440, 5827, 100, 100, 100, 100},
    {2, 350, 620, 5827, 1000, 250, 1000, 250},   {2, 350, 440, 5827, 1000, 250, 1000, 250},
    {2, 440, 480, 5827, 1000, 3000, 1000, 3000}, {1, 480, 0, 5827, 2000, 4000, 2000, 4000},
    {2, 350, 440, 5827, 50, 50, 50, 50},         {1, 440, 0, 5827, 500, 3500, 500, 3500},
    {1, 480, 0, 5827, 2000, 4000, 2000, 4000},   {1, 480, 0, 5827, 250, 250, 250, 250},
    {1, 300, 0, 5827, 1000, 3000, 1000, 3000},   {1, 400, 0, 5827, 250, 250, 250, 250},
    {1, 440, 0, 5827, 250, 250, 250, 250},       {1, 620, 0, 5827, 250, 250, 250, 250},
    {1, 1000, 0, 6000, 100, 100, 0, 0},          {1, 1000, 0, 5827, 1000, 0, 0, 0},
};

/// The program words of a segment of `ms` with the frequencies of `mask`.
void add_segment(Words& words, std::uint16_t mask, unsigned ms) {
  constexpr std::uint16_t kSegment = 0x1000;
  if (ms < 1000) {
    words.push_back(static_cast<std::uint16_t>(kSegment + mask + (ms + 4) / 5));
    return;
  }
  words.push_back(static_cast<std::uint16_t>(kSegment + mask + 0xC7 + ms / 1000));
  if (ms % 1000 != 0)
    words.push_back(static_cast<std::uint16_t>(kSegment + mask + (ms % 1000 + 4) / 5));
}

Words program_of(const Row& row) {
  const std::uint16_t sounding = row.count == 2 ? 0x0300 : 0x0100;
  Words words{row.f1, row.f2, 0, 0, row.level, row.level, 0, 0, 0x1001};
  add_segment(words, sounding, row.on1);
  if (row.off1 != 0) add_segment(words, 0, row.off1);
  if (row.on2 != 0) add_segment(words, sounding, row.on2);
  if (row.off2 != 0) add_segment(words, 0, row.off2);
  words.insert(words.end(), {0x3000, 0x5000, 0});
  return words;
}

TEST_F(CommandLog, EachToneRowPlaysItsFrequenciesLevelAndCadence) {
  with_fifos([&] {
    for (unsigned row = 0; row < std::size(kRows); ++row) {
      kp_gen_tone_on(0, row, 0, 0);
      const std::vector<Command> sent = taken();
      ASSERT_EQ(sent.size(), 1U) << "row " << row;
      EXPECT_THAT(sent[0].payload, ElementsAreArray(program_of(kRows[row]))) << "row " << row;
    }
  });
}

}  // namespace
}  // namespace orv
