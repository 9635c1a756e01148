// Each rewrite that translation makes, checked against checksums summed afresh as RFC 1071 has it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "host/net/nat/rewrite.h"
#include "host/net/nat/translator.h"
#include "host/net/stack/ipv4_packet.h"

namespace host::net::nat {
namespace {

using base::Endpoint;
using base::Ipv4Address;
using Bytes = std::vector<std::uint8_t>;

constexpr Ipv4Address kPc{192, 168, 100, 2};
constexpr Ipv4Address kRemote{10, 1, 0, 2};
constexpr Ipv4Address kGlobal{10, 1, 0, 21};
constexpr std::size_t kIpHeader = 20;

/// Words of 16 bits, the carry added back at each step, and the complement.
std::uint16_t rfc1071(const Bytes& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    sum += std::uint32_t{bytes[i]} << 8U;
    if (i + 1 < bytes.size()) sum += bytes[i + 1];
    sum = (sum & 0xFFFFU) + (sum >> 16U);
  }
  return static_cast<std::uint16_t>(~sum);
}

std::uint16_t word(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) << 8U | bytes.at(at + 1));
}

void put(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value >> 8U);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value);
}

std::size_t sum_field(Protocol protocol) {
  return kIpHeader + (protocol == Protocol::tcp ? 16 : protocol == Protocol::udp ? 6 : 2);
}

/// The transport's words summed with its checksum field at 0, over the pseudo-header too for TCP
/// and UDP, and complemented.
std::uint16_t summed(const Bytes& packet, Protocol protocol) {
  Bytes words(packet.begin() + kIpHeader, packet.end());
  put(words, sum_field(protocol) - kIpHeader, 0);
  if (protocol != Protocol::icmp) {
    const std::size_t length = words.size();
    words.insert(words.begin(),
                 {0, static_cast<std::uint8_t>(protocol), static_cast<std::uint8_t>(length >> 8U),
                  static_cast<std::uint8_t>(length)});
    words.insert(words.begin(), packet.begin() + 12, packet.begin() + kIpHeader);
  }
  return rfc1071(words);
}

/// What the checksum field must hold: that, but 0xFFFF for a UDP sum of 0 (RFC 768).
std::uint16_t due_sum(const Bytes& packet, Protocol protocol) {
  const std::uint16_t sum = summed(packet, protocol);
  return protocol == Protocol::udp && sum == 0 ? 0xFFFF : sum;
}

std::uint16_t due_header_sum(const Bytes& packet) {
  Bytes header(packet.begin(), packet.begin() + kIpHeader);
  put(header, 10, 0);
  return rfc1071(header);
}

Bytes packet(Protocol protocol, Ipv4Address from, Ipv4Address to, const Bytes& transport) {
  Bytes bytes = write_ipv4({.ttl = 64,
                            .protocol = static_cast<std::uint8_t>(protocol),
                            .source = from,
                            .destination = to},
                           transport);
  put(bytes, sum_field(protocol), due_sum(bytes, protocol));
  return bytes;
}

using Rewrite = std::function<void(const PacketView&)>;

struct Case {
  const char* what;
  Protocol protocol;
  Ipv4Address from;
  Ipv4Address to;
  Bytes transport;
  Rewrite rewrite;
  /// False for a sum made afresh, which callers make only of what they have checked.
  bool keeps_damage = true;
};

const Rewrite kOutward = [](const PacketView& view) {
  view.set_end(End::source, {kGlobal, 20001});
};
const Rewrite kInward = [](const PacketView& view) { view.set_end(End::destination, {kPc, 0}); };
const Rewrite kOddField = [](const PacketView& view) { view.set16(21, 0xA5C3); };
const Rewrite kEvenField = [](const PacketView& view) { view.set16(22, 0x05B4); };
const Rewrite kSequence = [](const PacketView& view) { view.set32(4, 0xFFFF0001); };
const Rewrite kHop = [](const PacketView& view) { ASSERT_TRUE(view.count_hop()); };
/// As after a change to the data, which an ICMP error's quoted packet and an FTP line make.
const Rewrite kSumAgain = [](const PacketView& view) {
  view.transport().back() ^= 0x5A;
  view.sum_again();
};

Bytes tcp_segment() {
  Bytes segment(28);
  put(segment, 0, 5000);
  put(segment, 2, 80);
  segment[12] = 0x70;
  segment[13] = 0x02;
  segment[20] = 2;  // a segment size option
  segment[21] = 4;
  put(segment, 22, 1460);
  return segment;
}

const Case kCases[] = {
    {"echo request out",
     Protocol::icmp,
     kPc,
     kRemote,
     {8, 0, 0, 0, 0x12, 0x34, 0, 1, 'a'},
     kOutward},
    {"echo request of zeros out", Protocol::icmp, kPc, kRemote, {8, 0, 0, 0, 0, 0, 0, 0}, kOutward},
    {"echo reply in",
     Protocol::icmp,
     kRemote,
     kGlobal,
     {0, 0, 0, 0, 0x4E, 0x21, 0, 7, 1, 2, 3},
     kInward},
    {"echo reply in, all zero after",
     Protocol::icmp,
     kRemote,
     kGlobal,
     {0, 0, 0, 0, 0x4E, 0x21, 0, 0},
     kInward},
    {"echo reply in, all zero data after",
     Protocol::icmp,
     kRemote,
     kGlobal,
     {0, 0, 0, 0, 0x4E, 0x21, 0, 0, 0, 0, 0, 0, 0, 0},
     kInward},
    {"udp out",
     Protocol::udp,
     kPc,
     kRemote,
     {0x13, 0x88, 0, 53, 0, 11, 0, 0, 'a', 'b', 'c'},
     kOutward},
    {"udp in", Protocol::udp, kRemote, kGlobal, {0, 53, 0x4E, 0x21, 0, 10, 0, 0, 1, 2}, kInward},
    {"udp of no data in", Protocol::udp, kRemote, kGlobal, {0, 0, 0x4E, 0x21, 0, 8, 0, 0}, kInward},
    {"tcp out", Protocol::tcp, kPc, kRemote, tcp_segment(), kOutward},
    {"tcp in", Protocol::tcp, kRemote, kGlobal, tcp_segment(), kInward},
    {"tcp field at an odd place", Protocol::tcp, kPc, kRemote, tcp_segment(), kOddField},
    {"tcp segment size", Protocol::tcp, kPc, kRemote, tcp_segment(), kEvenField},
    {"tcp sequence", Protocol::tcp, kPc, kRemote, tcp_segment(), kSequence},
    {"udp hop", Protocol::udp, kPc, kRemote, {0x13, 0x88, 0, 53, 0, 9, 0, 0, 'x'}, kHop},
    {"icmp summed again",
     Protocol::icmp,
     kRemote,
     kGlobal,
     {3, 3, 0, 0, 0, 0, 0, 0, 0x45, 1},
     kSumAgain,
     false},
    {"icmp summed again to zeros",
     Protocol::icmp,
     kRemote,
     kGlobal,
     {0, 0, 0, 0, 0, 0, 0, 0x5A},
     kSumAgain,
     false},
    {"tcp summed again", Protocol::tcp, kPc, kRemote, tcp_segment(), kSumAgain, false},
};

/// Runs the rewrite, and gives what stands in the packet against what is due.
void expect_sums_as_due(Bytes bytes, Protocol protocol, const Rewrite& rewrite,
                        const std::string& what) {
  SCOPED_TRACE(what);
  const auto view = PacketView::of(bytes);
  ASSERT_TRUE(view);
  rewrite(*view);
  EXPECT_EQ(word(bytes, sum_field(protocol)), due_sum(bytes, protocol));
  EXPECT_EQ(word(bytes, 10), due_header_sum(bytes));
}

TEST(NatRewrite, EachRewriteLeavesTheChecksumsThatRfc1071Gives) {
  for (const Case& c : kCases) {
    expect_sums_as_due(packet(c.protocol, c.from, c.to, c.transport), c.protocol, c.rewrite,
                       c.what);
  }
}

TEST(NatRewrite, AChecksumThatComesToZeroIsWrittenAsRfc1071Has) {
  // Two bytes more, chosen so that after the rewrite the words sum to -0: the checksum of TCP and
  // ICMP is then 0x0000, and that of UDP 0xFFFF. The rewrite leaves them as they are.
  for (const Case& c : kCases) {
    Bytes transport = c.transport;
    if (transport.size() % 2 == 1) transport.push_back(0);
    transport.insert(transport.end(), {0, 0});
    Bytes after = packet(c.protocol, c.from, c.to, transport);
    c.rewrite(*PacketView::of(after));
    put(transport, transport.size() - 2, summed(after, c.protocol));
    expect_sums_as_due(packet(c.protocol, c.from, c.to, transport), c.protocol, c.rewrite,
                       std::string(c.what) + ", aimed at zero");
  }
}

TEST(NatRewrite, AWrongChecksumStaysWrong) {
  for (const Case& c : kCases) {
    if (!c.keeps_damage) continue;
    SCOPED_TRACE(c.what);
    Bytes bytes = packet(c.protocol, c.from, c.to, c.transport);
    const std::size_t field = sum_field(c.protocol);
    put(bytes, field, static_cast<std::uint16_t>(word(bytes, field) + 0x0101));
    c.rewrite(*PacketView::of(bytes));
    EXPECT_NE(word(bytes, field), due_sum(bytes, c.protocol));
  }
}

TEST(NatRewrite, RandomPacketsAndRewritesKeepTheirChecksumsRight) {
  std::mt19937 random(7);
  const auto byte = [&] {
    // Mostly zeros and ones, where the two zeros of ones' complement are met.
    const unsigned pick = random() % 4;
    return static_cast<std::uint8_t>(pick == 0 ? random() : pick == 1 ? 0xFF : 0);
  };
  const Protocol protocols[] = {Protocol::icmp, Protocol::udp, Protocol::tcp};
  for (int round = 0; round < 3000; ++round) {
    const Protocol protocol = protocols[random() % 3];
    Bytes transport(protocol == Protocol::tcp ? 20 + random() % 12 : 8 + random() % 12);
    std::ranges::generate(transport, byte);
    const bool outward = random() % 2 == 0;
    if (protocol == Protocol::icmp) transport[0] = outward ? 8 : 0;
    transport[1] = protocol == Protocol::icmp ? 0 : transport[1];
    if (protocol == Protocol::udp) put(transport, 4, static_cast<std::uint16_t>(transport.size()));
    if (protocol == Protocol::tcp) transport[12] = 0x50;
    const Endpoint to{Ipv4Address(random()), static_cast<std::uint16_t>(byte() << 8U | byte())};
    const Rewrite rewrite = [&](const PacketView& view) {
      view.set_end(outward ? End::source : End::destination, to);
    };
    expect_sums_as_due(
        packet(protocol, outward ? kPc : kRemote, outward ? kRemote : kGlobal, transport), protocol,
        rewrite, "round " + std::to_string(round));
    if (HasFailure()) break;
  }
}

TEST(NatTranslator, AnEchoOfZerosComesBackToThePcWithTheChecksumOfZeros) {
  Translator translator;
  const Outside outside{kGlobal, 1500, {}};
  Bytes request = packet(Protocol::icmp, kPc, kRemote, {8, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(translator.outward(request, outside));
  const Bytes out(request.begin() + kIpHeader, request.end());
  Bytes reply = packet(Protocol::icmp, kRemote, kGlobal, {0, 0, 0, 0, out[4], out[5], 0, 0});
  ASSERT_TRUE(translator.inward(reply, outside));
  EXPECT_THAT(Bytes(reply.begin() + kIpHeader, reply.end()),
              testing::ElementsAre(0, 0, 0xFF, 0xFF, 0, 0, 0, 0));
}

}  // namespace
}  // namespace host::net::nat
