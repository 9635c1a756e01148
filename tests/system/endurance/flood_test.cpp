// A flood neither grows the telephone's memory nor trips its watchdog, and the call outlives it.
#include "tests/support/resources.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

/// Longer than the watchdog's patience of 1.6 s.
constexpr lab::Time kLength = 2s;
constexpr int kFramesPerMs = 10;
/// What the queues of the stack and its sockets may hold while it lasts.
constexpr long kQueuedBytes = 300'000;

constexpr base::MacAddress kPhoneMac{{0x00, 0xE0, 0xA6, 0x01, 0x02, 0x03}};
constexpr lab::EthernetHeader kToPhone{kPhoneMac, {{2, 0, 0, 0, 0, 99}}};
constexpr lab::EthernetHeader kToAll{{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, kToPhone.source};
constexpr base::Ipv4Address kPhone = address_of(201);
constexpr base::Ipv4Address kPeer{192, 168, 100, 240};

/// Hosts of the telephone's network that do not exist, so that its answers wait for ARP.
base::Ipv4Address stranger(unsigned number) {
  return {192, 168, 100, static_cast<std::uint8_t>(30 + number % 200)};
}

lab::Frame udp(base::Ipv4Address from, unsigned port, const lab::Octets& payload) {
  return lab::to_frame(
      lab::Datagram{kToPhone, {from, 6000}, {kPhone, static_cast<std::uint16_t>(port)}, payload});
}

/// Every length up to a few hundred bytes, beginning as RTP does.
lab::Octets junk(unsigned number) {
  return lab::Octets(number % 300, 0x80);
}

lab::Frame ping(unsigned number) {
  lab::Octets echo(64);
  echo[0] = 8;
  const std::uint16_t checksum = lab::internet_checksum(echo);
  base::ByteWriter(echo).be16(0x0800).be16(checksum);
  return lab::to_frame(lab::IpPacket{kToPhone, stranger(number), kPhone, lab::kProtocolIcmp, echo});
}

/// The first piece of a datagram whose rest never comes.
lab::Frame fragment(unsigned number) {
  constexpr std::uint16_t kMoreFragments = 0x2000;
  lab::Frame frame = udp(stranger(number), 6000, lab::Octets(256));
  const auto header = std::span(frame).subspan(14, 20);
  base::ByteWriter(header.subspan(4)).be16(number).be16(kMoreFragments);
  base::ByteWriter(header.subspan(10)).be16(0);
  const std::uint16_t checksum = lab::internet_checksum(header);
  base::ByteWriter(header.subspan(10)).be16(checksum);
  return frame;
}

struct Kind {
  const char* name;
  lab::Frame (*frame)(unsigned number);
};

const Kind kKinds[] = {
    {"Signalling", [](unsigned n) { return udp(stranger(n), 6000, junk(n)); }},
    {"TheServersOrders",
     [](unsigned n) {
       const std::array orders{lab::order::show("Flood", std::to_string(n)), lab::order::ring(1),
                               lab::order::ring(0), lab::order::tone(lab::order::kSilence)};
       return udp(kServerAddress, 6000, lab::to_datagram(orders.at(n % orders.size())));
     }},
    {"Media", [](unsigned n) { return udp(kPeer, 9000 + n % 2, junk(n / 2)); }},
    {"Services",
     [](unsigned n) {
       return udp(stranger(n), std::array{67, 68, 69, 161, 500}.at(n % 5), junk(n));
     }},
    {"ClosedPorts", [](unsigned n) { return udp(stranger(n), 10'000 + n, junk(n)); }},
    {"Pings", ping},
    {"Fragments", fragment},
    {"Arp",
     [](unsigned n) {
       return lab::to_frame(lab::Arp{.ethernet = kToAll,
                                     .sender_mac = kToAll.source,
                                     .sender = stranger(n),
                                     .target = kPhone});
     }},
};

class Flood : public OneVoice, public testing::WithParamInterface<Kind> {
 protected:
  Flood() {
    phone_setup.settings["HWA_0"] = kPhoneMac.text().c_str();
    count_heap_exactly(phone_setup);
  }

  /// Returns what the telephone holds once the flood has drained.
  Resources flood() {
    const long calm = resources_of(phone()).heap;
    lab::Plug plug(lab.lan(), [](base::Bytes) {});
    unsigned number = 0;
    for (const lab::Time end = lab.now() + kLength; lab.now() < end; lab.run(4ms)) {
      for (int i = 0; i < 4 * kFramesPerMs; ++i) plug.send(GetParam().frame(number++));
    }
    EXPECT_LT(resources_of(phone()).heap - calm, kQueuedBytes);
    lab.run(20s);  // Fragments are kept for 15 s.
    return resources_of(phone());
  }
};

TEST_P(Flood, LeavesNoMarkOnATelephoneInACall) {
  far_end.echo();
  lab.run(10s);  // The start-up task ends.
  listen_to(start_media(far_end), 1s);
  const Resources before = resources_of(phone());
  server.forget_reports();

  // Buffers keep the size that a flood gives them.
  const Resources after_one = flood();
  const Resources after_two = flood();
  const Span afterwards = listen(lab, 500ms);

  EXPECT_EQ(after_two.objects, before.objects);
  EXPECT_LT(after_two.heap - after_one.heap, kLength.count() * kFramesPerMs) << "a byte a frame";
  EXPECT_THAT(phone().shell("dsp_count"), testing::HasSubstr("COUNT = 0"));
  EXPECT_THAT(phone().history().resets, testing::IsEmpty());
  EXPECT_THAT(server.reports(lab::kRegistrationRequest), testing::IsEmpty());
  EXPECT_GT(server.reports(lab::kLinkTest).back().at, lab.now() - 6s);
  EXPECT_GT(heard(afterwards).level_at(kVoiceHertz), kAudible);
}

INSTANTIATE_TEST_SUITE_P(Of, Flood, testing::ValuesIn(kKinds),
                         [](const auto& kind) { return kind.param.name; });

class Burst : public Registered {
 protected:
  Burst() {
    phone_setup.settings["HWA_0"] = kPhoneMac.text().c_str();
    count_heap_exactly(phone_setup);
  }
};

// The stack keeps a few tens of KB for 300 waiting answers, but the events that told of the
// burst's frames, some 200 KB, must not stay in the telephone once they have been read.
TEST_F(Burst, TheEventsOfABurstAreNotKeptAfterwards) {
  constexpr long kKeptByTheStack = 64 * 1024;
  lab.run(10s);  // The start-up task ends.
  const long calm = resources_of(phone()).heap;
  lab::Plug plug(lab.lan(), [](base::Bytes) {});
  for (unsigned number = 0; number < 300; ++number) plug.send(ping(number));
  lab.run(5s);
  EXPECT_LT(resources_of(phone()).heap - calm, kKeptByTheStack);
}

}  // namespace
}  // namespace tests
