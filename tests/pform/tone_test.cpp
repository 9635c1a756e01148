// The tone programs that rings are played from, as the DSP reads them from its command FIFO.
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "host/board/bus.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/application/dsp/tone/sounds.h"
#include "port/task.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

using Words = std::vector<std::uint16_t>;

class RingPrograms : public testing::Test {
 protected:
  // Word addresses. Each FIFO has its in index, and its out index two words further.
  static constexpr unsigned kHpi = 0x100;
  static constexpr unsigned kCommandsIn = 0x126;
  static constexpr unsigned kCommands = 0x300;
  static constexpr unsigned kSize = 64;
  static inline const Words kDescription = {19, 0x0100, 1, 1,     0,     0x20, 2,  //
                                            0,  2,      0, 0x100, kSize, 0,        //
                                            0,  4,      0, 0x200, kSize, 0};

  /// The direction word and the program of each tone command that the ring sends.
  std::vector<Words> programs_of(unsigned sound_row, unsigned cadence_row) {
    EXPECT_EQ(kp_gen_ring_on(0, sound_row, cadence_row, false, false), 1);
    port::taskDelay(2);
    // Each command: its length in bytes, three more header words, then its payload, padded to
    // whole pairs of words.
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kDirection = 8;
    std::vector<Words> programs;
    for (std::size_t at = 0; at < taken_.size() && taken_[at] >= 2 * (kHeader + kDirection);
         at += (taken_[at] + 3U) / 4 * 2) {
      programs.emplace_back(taken_.begin() + static_cast<std::ptrdiff_t>(at + kHeader + kDirection),
                            taken_.begin() + static_cast<std::ptrdiff_t>(at + taken_[at] / 2));
    }
    taken_.clear();
    return programs;
  }

  /// With a task in the DSP's place that takes each command from the FIFO at the next tick.
  void with_fifos(const std::function<void()>& body) {
    tests::in_task([&] {
      put(kHpi, kDescription);
      ASSERT_EQ(dsp_hpi_mgr_init(kHpi), 1);
      fixture_ = this;
      port::taskSpawn("tDSP", 90, 16384, [] {
        for (;;) {
          port::taskDelay(1);
          fixture_->take_commands();
        }
      });
      body();
    });
  }

 private:
  void take_commands() {
    for (unsigned out = at(kCommandsIn + 2); out != at(kCommandsIn); out = (out + 1) % kSize) {
      taken_.push_back(at(kCommands + out));
    }
    put(kCommandsIn + 2, {at(kCommandsIn)});
  }

  void put(unsigned word_address, const Words& words) {
    base::ByteWriter out(memory_.bytes().subspan(2 * word_address));
    for (const std::uint16_t word : words) out.be16(word);
  }
  std::uint16_t at(unsigned word_address) {
    return base::ByteReader(memory_.bytes()).seek(2 * word_address).be16();
  }

  host::Memory memory_{0xA4000000, 0x20000, std::chrono::nanoseconds(100)};
  Words taken_;
  static inline RingPrograms* fixture_ = nullptr;
};

TEST_F(RingPrograms, EachPairCountsItsSweepsFrom0x2FFF) {
  struct Case {
    unsigned sound;
    unsigned cadence;
    std::vector<Words> programs;
  };
  // Sound 10 sweeps in 500 ms (400 Hz, then 0 ms of nothing); sound 3 in 124 ms.
  const Case cases[] = {
      // 1000 ms on: two sweeps; then 2000 ms off.
      {10, 0, {{0x1001, 0x1164, 0x1200, 0x3001, 0x10C9, 0}}},
      // 200 ms on: no whole sweep.
      {10,
       2,
       {{0x1001, 0x1164, 0x1200, 0x2FFF, 0x1028, 0},
        {0x0001, 0x1164, 0x1200, 0x2FFF, 0x1028, 0},
        {0x0001, 0x1164, 0x1200, 0x2FFF, 0x10CB, 0}}},
      // 200 ms on: one sweep.
      {3,
       2,
       {{0x1001, 0x110D, 0x120D, 0x3000, 0x1028, 0},
        {0x0001, 0x110D, 0x120D, 0x3000, 0x1028, 0},
        {0x0001, 0x110D, 0x120D, 0x3000, 0x10CB, 0}}},
      // 600 ms and 200 ms on.
      {3,
       12,
       {{0x1001, 0x110D, 0x120D, 0x3003, 0x1028, 0}, {0x0001, 0x110D, 0x120D, 0x3000, 0x10CB, 0}}},
      // 1000 ms on and no time off.
      {10, 16, {{0x1001, 0x1164, 0x1200, 0x3001, 0}}},
  };
  with_fifos([&] {
    for (const Case& c : cases) {
      EXPECT_EQ(programs_of(c.sound, c.cadence), c.programs)
          << "sound " << c.sound << ", cadence " << c.cadence;
    }
  });
}

// Each cadence row sends one program for each of its on and off pairs, each ending in its off-time.
TEST_F(RingPrograms, EachCadenceRowSendsAProgramForEachOfItsPairs) {
  constexpr std::uint16_t kSegment = 0x1000;
  const auto silence = [&](unsigned ms) {
    return static_cast<std::uint16_t>(ms < 1000 ? kSegment + ms / 5 : kSegment + 0xC7 + ms / 1000);
  };
  const std::vector<unsigned> offs[] = {
      {2000},
      {3000},
      {200, 200, 4000},
      {200, 4000},
      {200, 200, 2000},
      {200, 2000},
      {1000},
      {1000},
      {200, 3000},
      {2000},
      {200, 200, 200, 1000},
      {4000},
      {200, 4000},
      {400, 2000},
      {400, 3000},
      {400, 4000},
      {0},
  };
  with_fifos([&] {
    for (unsigned row = 0; row < std::size(offs); ++row) {
      const std::vector<Words> programs = programs_of(10, row);
      ASSERT_EQ(programs.size(), offs[row].size()) << "cadence " << row;
      for (std::size_t pair = 0; pair < programs.size(); ++pair) {
        if (offs[row][pair] == 0) continue;
        ASSERT_GE(programs[pair].size(), 2U);
        EXPECT_EQ(programs[pair].rbegin()[1], silence(offs[row][pair]))
            << "cadence " << row << ", pair " << pair;
      }
    }
  });
}

}  // namespace
}  // namespace orv
