// The switch driver's additions that the stack's own tolerance hides from the outside.
#include <gmock/gmock.h>

#include "base/hex.h"
#include "host/board/ethernet/ethernet.h"
#include "pform/application/core/main_mcb.h"
#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/ethernet/receive_hooks.h"
#include "tests/support/on_network.h"

namespace tests {
namespace {

using Frame = std::vector<std::uint8_t>;

// Puts hand-made frames through the driver's receive hook and send routine, and judges them by the
// bytes that remain or by the jacks they leave from. The hook changes a frame in place and its
// result says whether to keep it, which hooked folds into one value to compare. The network mode
// is shared state, so it is set before each group of checks.
Frame frame_of(const std::string& digits) {
  Frame frame(digits.size() / 2);
  EXPECT_TRUE(base::from_hex(digits, frame));
  return frame;
}

/// Empty when the hook drops the frame.
Frame hooked(Frame frame) {
  // The frame is a copy, so the hook's changes never reach the caller's own.
  return orv::eSwitch_hal_receive(nullptr, frame) ? frame : Frame{};
}

TEST(SwitchDriverHooks, UntilThereIsALeaseAnOfferBecomesABroadcastAndArpIsDropped) {
  const std::string ip =
      "0200000000020800"
      "4500001c000000004011";
  const Frame offer = frame_of("020000000010" + ip +
                               "3174c0a86402c0a8640a"
                               "004300440008abcd");
  // Both destination addresses have become all ones, so the IP checksum changes from 3174 to 5627.
  // The UDP checksum is zero, which in IPv4 means that there is none.
  const Frame for_all = frame_of("ffffffffffff" + ip +
                                 "5627c0a86402ffffffff"
                                 "0043004400080000");
  const Frame other_port = frame_of("020000000010" + ip +
                                    "3174c0a86402c0a8640a"
                                    "004300450008abcd");
  // One byte short of the length in its headers, so it must pass unchanged.
  const Frame cut(offer.begin(), offer.end() - 1);
  const Frame arp = frame_of(
      "ffffffffffff0200000000020806"
      "0001080006040001");

  orv::main_mcb.mcb_network_mode = orv::NETWORK_MODE_DHCP;
  EXPECT_EQ(hooked(offer), for_all);
  EXPECT_EQ(hooked(other_port), other_port);
  EXPECT_EQ(hooked(cut), cut);
  EXPECT_EQ(hooked(arp), Frame{});

  orv::main_mcb.mcb_network_mode = orv::NETWORK_MODE_STATIC;
  EXPECT_EQ(hooked(offer), offer);
  EXPECT_EQ(hooked(arp), arp);
}

TEST(SwitchDriverHooks, TheTelephonesOwnEapolLeavesByBothPorts) {
  on_network([] {
    // The callback may outlive this body, so the list that it writes to is static.
    static std::vector<host::Jack> exits;
    host::ethernet().on_departure([](host::Jack jack, base::Bytes) { exits.push_back(jack); });
    const Frame start = frame_of("0180c2000003020000000010888e01010000");
    EXPECT_EQ(orv::eSwitch_p_END_send(port::endFindByName("esw", 3), start), port::OK);
    EXPECT_THAT(exits, testing::ElementsAre(host::Jack::lan, host::Jack::pc));
  });
}

}  // namespace
}  // namespace tests
