// The lab's own network: the switch, its accidents, and the small IP host.
#include "lab/lan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/hex.h"
#include "lab/ip_host.h"

namespace lab {
namespace {

using namespace std::chrono_literals;

// Sends frames and datagrams over a simulated switch and looks at what each station, host or
// capture has gathered. Simulated time moves when a test advances the agenda, so sending comes
// first, then the advance, then the expectations. Losses and delays follow the seed given to the
// network, which makes a run repeatable.
constexpr base::MacAddress kA{{2, 0, 0, 0, 0, 0xA}};
constexpr base::MacAddress kB{{2, 0, 0, 0, 0, 0xB}};

// The number rides in the type field and the payload is empty, so a receiver tells frames apart by
// that field alone.
Frame numbered(base::MacAddress to, base::MacAddress from, std::uint16_t number) {
  return to_frame(EthernetFrame{{to, from}, number, {}});
}

class LabLan : public testing::Test {
 protected:
  void run(Time duration) { agenda.advance_to(agenda.now() + duration); }

  Agenda agenda;
  Lan lan{agenda, 1};
};

TEST_F(LabLan, FloodsUntilItHasLearntAnAddress) {
  Station a(lan);
  Station b(lan);
  Station bystander(lan);
  Capture capture(lan);
  a.send(numbered(kB, kA, 1));
  b.send(numbered(kA, kB, 2));
  a.send(numbered(kB, kA, 3));
  // Frame 1 goes to everyone because kB is unknown. It teaches the switch kA, so frame 2 reaches
  // only a; that one teaches it kB, so frame 3 reaches only b.
  run(0ms);
  EXPECT_EQ(a.frames().size(), 1);
  EXPECT_EQ(b.frames().size(), 2);
  EXPECT_EQ(bystander.frames().size(), 1);
  EXPECT_EQ(capture.frames().size(), 3);
}

TEST(LabImpairment, LosesDelaysAndReordersAlikeForOneSeed) {
  const auto arrivals = [](std::uint64_t seed) {
    Agenda agenda;
    Lan lan(agenda, seed);
    lan.impair({.loss = 0.2, .delay = 30ms, .jitter = 50ms});
    Station sender(lan);
    Station receiver(lan);
    for (std::uint16_t number = 0; number < 1000; ++number) {
      sender.send(numbered(kB, kA, number));
      agenda.advance_to(agenda.now() + 10ms);
    }
    // A frame is under way for at most 80 ms, so one more second lets the last survivors arrive.
    agenda.advance_to(agenda.now() + 1s);
    std::vector<int> numbers;
    for (const auto& [at, frame] : receiver.frames()) {
      numbers.push_back(read_ethernet(frame)->type);
      // Frame n leaves at n times 10 ms and takes 30 ms plus up to 50 ms of jitter, so its journey
      // lasts 30 to 80 ms, which is 55 give or take 25.
      EXPECT_NEAR((at - numbers.back() * 10ms).count(), 55, 25);
    }
    return numbers;
  };
  const std::vector<int> numbers = arrivals(7);
  EXPECT_NEAR(numbers.size(), 800, 50);
  EXPECT_FALSE(std::ranges::is_sorted(numbers));
  EXPECT_EQ(numbers, arrivals(7));
  EXPECT_NE(numbers, arrivals(8));
}

TEST_F(LabLan, HostsFindEachOtherOnlyWithinTheirVlan) {
  IpHost one(lan, {10, 0, 0, 1}, VlanTag{5});
  IpHost two(lan, {10, 0, 0, 2}, VlanTag{5});
  IpHost untagged(lan, {10, 0, 0, 3});
  std::string heard;
  UdpSocket server(two, 7, [&](const Datagram& in) { heard += base::as_text(in.payload); });
  UdpSocket client(one, 0, nullptr);
  client.send(server.local(), base::as_bytes("odd"));
  client.send(server.local(), base::as_bytes("even"));
  one.ping(two.address(), 1001);
  untagged.ping(two.address());
  run(1ms);
  EXPECT_EQ(heard, "oddeven");
  EXPECT_EQ(one.echo_replies(), 1);
  EXPECT_EQ(untagged.echo_replies(), 0);
}

TEST(LabPacket, ReadsADatagramThatLinuxSentButNoDamagedOne) {
  constexpr std::string_view kSent =
      "ffffffffffffc2a943e6304e08004500002164e740004011c0d30a0900010a0900ff0fa01770000d7fe068656c6c"
      "6f";
  Frame frame(kSent.size() / 2);
  ASSERT_TRUE(base::from_hex(kSent, frame));
  const auto datagram = read_udp(frame);
  ASSERT_TRUE(datagram);
  EXPECT_EQ(datagram->from, (base::Endpoint{{10, 9, 0, 1}, 4000}));
  EXPECT_EQ(datagram->to, (base::Endpoint{{10, 9, 0, 255}, 6000}));
  EXPECT_EQ(base::as_text(datagram->payload), "hello");

  // The first twelve bytes are the two MAC addresses, which no checksum covers, so the damage
  // starts after them.
  for (std::size_t i = 12; i < frame.size(); ++i) {
    Frame damaged = frame;
    damaged[i] ^= 0x10U;
    EXPECT_FALSE(read_udp(damaged)) << i;
    EXPECT_FALSE(read_udp(std::span(frame).first(i))) << i;
  }
}

}  // namespace
}  // namespace lab
