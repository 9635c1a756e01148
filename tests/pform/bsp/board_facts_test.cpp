// The clocks that the start-up reads from the board.
#include "pform/bsp/board_facts.h"

#include <gtest/gtest.h>

#include "port/bus.h"
#include "tests/support/new_program.h"

namespace tests {
namespace {

// The lab's clock controller, as the boot loader leaves it: clock 0 at 165 MHz and clock 1 at
// 125 MHz. A board strapped with bit 25 of the boot configuration runs its processor from clock 1;
// the bus stays at half of clock 0 on every board.
TEST(BoardClocks, TheProcessorRunsFromClockOneOnlyOnABoardStrappedSo) {
  constexpr port::Address kBootConfiguration = 0xA861'1A00;
  const struct {
    std::uint32_t strap;
    std::uint32_t mips;
  } boards[] = {{0, 165'000'000}, {1U << 24U, 165'000'000}, {1U << 25U, 125'000'000}};
  for (const auto& [strap, mips] : boards) {
    in_a_new_program([&] {
      port::write32(kBootConfiguration, strap);
      orv::sys_clocks_init();
      EXPECT_EQ(orv::sys_mips_clock(), mips) << strap;
      EXPECT_EQ(orv::sys_vbus_clock(), 82'500'000U) << strap;
    });
  }
}

}  // namespace
}  // namespace tests
