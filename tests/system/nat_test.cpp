// NAT mode: the DHCP server of the PC port, and translation as the lab can see it.
#include "tests/support/nat.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <sstream>

#include "base/hex.h"
#include "lab/call_server/call_server.h"
#include "lab/concentrator/concentrator.h"
#include "lab/dhcp_message.h"
#include "lab/tcp_client.h"
#include "tests/support/pppoe.h"
#include "tests/support/trace_lines.h"

namespace tests {
namespace {

using base::Endpoint;
using base::Ipv4Address;
using lab::DhcpMessage;
using Type = DhcpMessage::Type;
using testing::HasSubstr;
using testing::Not;

constexpr Ipv4Address kGlobal{10, 1, 0, 21};
constexpr Ipv4Address kPc{192, 168, 100, 2};
constexpr base::MacAddress kLanMac{{2, 0, 0, 0, 0, 0x10}};
constexpr base::MacAddress kPcSideMac{{2, 0, 0, 0, 0, 0x11}};

// A hardware address of its own for each number, used as the identity of a DHCP client: station 7
// is 02:00:00:00:01:07.
base::MacAddress station(std::uint8_t number) {
  return {{2, 0, 0, 0, 1, number}};
}

/// A UDP port that keeps who wrote to it, and what.
struct Mailbox {
  // The handler writes through this object's own address, so a mailbox has to stay where it was
  // built for as long as its socket lives.
  Mailbox(lab::IpHost& host, std::uint16_t port)
      : socket(host, port, [this](const lab::Datagram& datagram) {
          senders.push_back(datagram.from);
          last = base::as_text(datagram.payload);
        }) {}

  std::vector<Endpoint> senders;
  std::string last;
  // Declared last, so that the two fields its handler fills exist before the socket does and are
  // still there when it is destroyed.
  lab::UdpSocket socket;
};

// One telephone in NAT mode with its server on the LAN side. The test body must call power_on
// before it uses the telephone, since the pointer is null until then.
class Nat : public SystemTest {
 protected:
  void power_on(lab::TelephoneSetup setup = {}) {
    setup.settings.insert({{"HWA_0", kLanMac.text().c_str()}, {"DNS1", "10.1.0.53"}});
    phone = &start(nat_extension(201, setup));
    // Waiting for registration means that the LAN side, the address and the signalling all work
    // before a test begins. A failed wait returns from this helper only.
    ASSERT_TRUE(lab.run_until([&] { return server.has_registered("201"); }, 60s));
  }

  // A new start makes the telephone read its stored record again. The 15 s are for it to come up.
  void restart() {
    phone->power_cycle();
    lab.run(15s);
  }

  /// Broadcasts a message from a station without an address, and gives the answer's bytes.
  std::vector<std::uint8_t> ask(lab::Lan& side, base::Bytes message, base::MacAddress from) {
    // The client listens from before the message is sent, so a quick answer is not missed.
    lab::Station client(side);
    client.send(lab::to_frame(lab::Datagram{
        {base::MacAddress::broadcast(), from}, {{}, 68}, {Ipv4Address::broadcast(), 67}, message}));
    lab.run(20ms);
    for (const lab::SeenFrame& frame : client.frames()) {
      const auto datagram = lab::read_udp(frame.bytes);
      // Replies go to port 68 and requests to port 67, so the client's own message cannot be taken
      // for the answer. The first match is returned.
      if (datagram && datagram->to.port == 68) {
        return {datagram->payload.begin(), datagram->payload.end()};
      }
    }
    // Empty bytes stand for no answer within the 20 ms.
    return {};
  }

  static DhcpMessage message(Type type, std::uint8_t from, Ipv4Address wish = {}) {
    DhcpMessage request{.xid = 0x1234, .chaddr = station(from)};
    request.set(DhcpMessage::kType, {static_cast<std::uint8_t>(type)});
    if (!wish.is_any()) request.set_addresses(DhcpMessage::kRequestedAddress, {wish});
    return request;
  }

  /// A message of no type when there is no answer.
  DhcpMessage ask(const DhcpMessage& request) {
    // Unanswered or unreadable replies turn into a blank message, whose type is none, so that
    // tests can compare the type without checking for an answer first.
    return DhcpMessage::read(ask(phone->pc(), request.bytes(), request.chaddr))
        .value_or(DhcpMessage{});
  }

  /// Lets the server's trace lines reach the console.
  void trace_server() {
    phone->shell("appconfig_restore_defaults");  // It switches the trace on.
    phone->shell(R"(dbgcmd "spy DHCPS 0")");
  }

  /// What a shell line prints, and the trace lines that follow it from the trace task.
  std::string typed(std::string_view line) {
    // The console is emptied first and read 20 ms after the command, because trace lines are
    // written by another task and may come after the command has returned.
    phone->history().console.clear();
    phone->shell(line);
    lab.run(20ms);
    return phone->console();
  }

  // The far host comes before the server, which is built on it. The tests also open their own
  // ports on this host to play outside stations.
  lab::IpHost far_host{lab.lan(), kNatCallServer};
  lab::CallServer server{far_host};
  lab::Telephone* phone = nullptr;
};

TEST_F(Nat, AnswersAsLongAsTheDiscoverButInFullAndOnlyOnThePcPort) {
  power_on();
  auto discover = message(Type::discover, 1).bytes();
  // 240 bytes of fixed fields and cookie plus the three bytes of the type option, with no end
  // mark. The reply must still be filled up to 300 bytes.
  discover.resize(243);
  const auto offer = ask(phone->pc(), discover, station(1));
  ASSERT_EQ(offer.size(), 300U);
  EXPECT_EQ(DhcpMessage::read(offer)->yiaddr, kPc);
  // These 38 bytes run from 240 to 278. The lease 0x0003F480 is 259200 seconds. The second name
  // server is zero because only the first has a setting.
  const std::vector<std::uint8_t> options = {53, 1, 2,                      // offer
                                             54, 4, 192, 168,  100,  1,     // server
                                             1,  4, 255, 255,  255,  0,     // mask
                                             51, 4, 0,   0x03, 0xF4, 0x80,  // three days
                                             6,  8, 10,  1,    0,    53,   0,
                                             0,  0, 0,  // name servers
                                             3,  4, 192, 168,  100,  1,    255};
  EXPECT_EQ(std::vector(offer.begin() + 240, offer.begin() + 278), options);

  // What follows the options stays as the client sent it, beyond the 300 bytes of the least reply.
  auto long_discover = message(Type::discover, 3).bytes();
  // The filler 0xA5 makes it visible which bytes the server wrote and which it left alone.
  long_discover.resize(400, 0xA5);
  const auto long_offer = ask(phone->pc(), long_discover, station(3));
  ASSERT_EQ(long_offer.size(), 400U);
  EXPECT_EQ(std::vector(long_offer.begin() + 240, long_offer.begin() + 243),
            (std::vector<std::uint8_t>{53, 1, 2}));
  // From the end of the options to byte 300 the reply is cleared, so none of the client's filler
  // is left there. From 300 on the filler comes back unchanged.
  EXPECT_EQ(std::vector(long_offer.begin() + 278, long_offer.begin() + 300),
            std::vector<std::uint8_t>(22, 0));
  EXPECT_EQ(std::vector(long_offer.begin() + 300, long_offer.end()),
            std::vector<std::uint8_t>(100, 0xA5));

  const lab::Station pc(phone->pc());
  // The same question asked on the LAN side must get no answer there, and the station on the PC
  // port must see nothing of it either.
  EXPECT_TRUE(ask(lab.lan(), message(Type::discover, 2).bytes(), station(2)).empty());
  EXPECT_TRUE(pc.frames().empty());
}

// The reply goes out on the PC side as a broadcast from the telephone's PC-side MAC and the
// server's address, as long as the request, an odd length too: the lab checks both checksums.
TEST_F(Nat, RepliesInABroadcastFrameFromThePcSideOfTheTelephone) {
  power_on();
  // An odd length matters because the UDP checksum is summed in words of 16 bits, and the last
  // byte then has to be padded.
  for (const std::size_t length : {300U, 301U}) {
    auto discover = message(Type::discover, 1).bytes();
    discover.resize(length);
    const lab::Station client(phone->pc());
    ASSERT_EQ(ask(phone->pc(), discover, station(1)).size(), length);
    std::vector<std::string> headers;
    for (const lab::SeenFrame& frame : client.frames()) {
      const auto datagram = lab::read_udp(frame.bytes);
      if (!datagram || datagram->to.port != 68) continue;
      // 42 bytes of headers make 84 digits: 14 of Ethernet, 20 of IP and 8 of UDP.
      std::string digits(84, ' ');
      base::to_hex(base::Bytes(frame.bytes).first(42), digits);
      // Digits 48 to 51 are the IP checksum at byte 24. The 28 digits after it reach byte 40,
      // where the UDP checksum begins.
      headers.push_back(digits.substr(0, 48) + digits.substr(52, 28));  // all but the checksums
    }
    const auto hex16 = [](std::size_t value) {
      char digits[5];
      std::snprintf(digits, sizeof digits, "%04zx", value);
      return std::string(digits);
    };
    EXPECT_THAT(headers, testing::ElementsAre("ffffffffffff0200000000110800"
                                              "4500" +
                                              hex16(length + 28) + "000000008011" +
                                              "c0a86401ffffffff00430044" + hex16(length + 8)))
        << length;
  }
}

TEST_F(Nat, HoldsAnAcknowledgedAddressForItsLeaseAndAnOfferForAMinute) {
  power_on();
  constexpr Ipv4Address kSecond{192, 168, 100, 3};
  ask(message(Type::discover, 1));
  EXPECT_EQ(ask(message(Type::request, 1, kPc)).type(), Type::ack);
  EXPECT_EQ(ask(message(Type::discover, 2)).yiaddr, kSecond);
  // Past the minute of an offer, with room for the clean-up that takes it back.
  lab.run(81s);
  // Station 2 waited too long to take up its offer, so its request is refused.
  EXPECT_EQ(ask(message(Type::request, 2, kSecond)).type(), Type::nak);
  // Station 3 wishes for the address that station 1 holds by acknowledgement. It gets the second
  // one instead, which the lapsed offer has set free.
  EXPECT_EQ(ask(message(Type::discover, 3, kPc)).yiaddr, kSecond);

  lab.run(10min);
  DhcpMessage renewal = message(Type::request, 1);
  // A renewal names its address in the client field and carries no requested-address option, so
  // this takes another path through the server than the first request.
  renewal.ciaddr = kPc;
  EXPECT_EQ(ask(renewal).type(), Type::ack);
  ask(message(Type::release, 1));
  EXPECT_EQ(ask(message(Type::discover, 4)).yiaddr, kPc);
}

// A station that leaves without a word keeps its address for the whole lease of three days, and
// loses it at the first clean-up after.
TEST_F(Nat, FreesAnAcknowledgedAddressAtTheFirstCleanUpAfterItsLease) {
  power_on();
  constexpr auto kLease = std::chrono::seconds(259200);
  ask(message(Type::discover, 1));
  EXPECT_EQ(ask(message(Type::request, 1, kPc)).type(), Type::ack);
  const lab::Time acknowledged = lab.now();
  // Ten seconds short of the lease, counted from just after the acknowledgement.
  lab.run(kLease - 10s);
  EXPECT_NE(ask(message(Type::discover, 2)).yiaddr, kPc) << "within the lease";
  // The wait is worked out from the moment of the acknowledgement, so the time spent on the
  // question in between is not added. The 41 s are one clean-up interval of 40 s and a second to
  // spare.
  lab.run(acknowledged + kLease + 41s - lab.now());
  EXPECT_EQ(ask(message(Type::discover, 3)).yiaddr, kPc) << "one clean-up after the lease";
}

TEST_F(Nat, OffersAClientWhatItHoldsAndLeavesItsHardwareAddressAlone) {
  power_on();
  constexpr std::uint8_t kClientIdentifier = 61;
  DhcpMessage first = message(Type::discover, 1);
  first.set(kClientIdentifier, {1, 2, 0, 0, 0, 7, 7});
  // The same client identifier from another hardware address. The identifier is what the server
  // knows a client by, so the answer is the address already held.
  DhcpMessage moved = first;
  moved.chaddr = station(2);
  EXPECT_EQ(ask(first).yiaddr, kPc);
  EXPECT_EQ(ask(moved).yiaddr, kPc);
  // The entry keeps the hardware address of the first message: the second station's must not
  // appear anywhere in the table.
  EXPECT_THAT(
      phone->shell("gw_dhcpsPrintDhcpsTable"),
      testing::AllOf(testing::HasSubstr("192.168.100.2  IN USE  020000000101   01020000000707"),
                     testing::Not(testing::HasSubstr("020000000102"))));
}

TEST_F(Nat, ListsEveryEntryOfTheLeaseTableWithItsStateAndClient) {
  power_on();
  // The octal escape takes at most three digits, so the byte 1 ends there and "192" begins the
  // address. The byte switches the reservation on.
  write_into_record(*phone, kReservation, "\001192.168.100.50");
  // The hardware address stands 17 bytes into the entry, after the one byte of the switch and the
  // 16 of the address text.
  write_into_record(*phone, kReservation + 17, "020000000150");
  restart();
  ASSERT_EQ(ask(message(Type::discover, 1)).yiaddr, kPc);
  lab.run(40s);  // one clean-up: the offer that nobody took up now waits to be freed
  DhcpMessage second = message(Type::discover, 2);
  // With an identifier of its own, this client shows that the table prints the hardware address
  // and the client identifier as two different values.
  second.set(61, {1, 2, 0, 0, 0, 0, 2});
  ASSERT_EQ(ask(second).yiaddr, (Ipv4Address{192, 168, 100, 3}));
  second.set(DhcpMessage::kType, {static_cast<std::uint8_t>(Type::request)});
  second.set_addresses(DhcpMessage::kRequestedAddress, {{192, 168, 100, 3}});
  ASSERT_EQ(ask(second).type(), Type::ack);
  ASSERT_EQ(ask(message(Type::discover, 3)).yiaddr, (Ipv4Address{192, 168, 100, 4}));
  // The released entry goes back to free, which is why address .4 is missing from the expected
  // leases below.
  ask(message(Type::release, 3));
  // The station of the reservation is offered its own address, although lower ones are free.
  ASSERT_EQ(ask(message(Type::discover, 0x50)).yiaddr, (Ipv4Address{192, 168, 100, 50}));

  std::istringstream listing(phone->shell("gw_dhcpsPrintDhcpsTable"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(listing, line);) {
    // Trailing blanks are cut so that the expected lines need no padding. A line of blanks alone
    // becomes empty, because the search then gives the largest value and adding 1 wraps it to 0.
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  lines.pop_back();  // the shell's line with the routine's value
  const std::string rule(70, '-');
  // Two title lines and two rules surround 199 entries, for the addresses .2 to .200.
  ASSERT_EQ(lines.size(), 4U + 199U);
  EXPECT_EQ(lines[0], "[DHCP LEASE Table]");
  EXPECT_EQ(lines[1], "Idx         IP addr  Status     HW addr        Client ID     Reserved");
  EXPECT_EQ(lines[2], rule);
  EXPECT_EQ(lines.back(), rule);
  const std::map<int, std::string> leased = {
      {0, "  0   192.168.100.2    PEND  020000000101   020000000101"},
      {1, "  1   192.168.100.3  IN USE  020000000102   01020000000002"},
      {48, " 48  192.168.100.50  IN USE  020000000150   020000000150     Reserved"},
  };
  // The index plus 2 is the last octet, so entry 48 is 192.168.100.50. Entries that are not in the
  // map must be listed as free.
  for (int index = 0; index < 199; ++index) {
    char free[40];
    std::snprintf(free, sizeof free, "%3d %15s    FREE", index,
                  ("192.168.100." + std::to_string(index + 2)).c_str());
    const auto found = leased.find(index);
    EXPECT_EQ(lines[3 + index], found != leased.end() ? found->second : free);
  }
}

TEST_F(Nat, KeepsAReservationForItsStationWhenThePoolRunsOut) {
  power_on();
  write_into_record(*phone, kReservation, "\001192.168.100.50");
  write_into_record(*phone, kReservation + 17, "0200000001FF");
  restart();
  EXPECT_TRUE(phone->has_printed("DHCPS: Reserved: ip=192.168.100.50, mac=0200000001ff\n"));
  constexpr Ipv4Address kReserved{192, 168, 100, 50};
  // The pool of 199 less the reserved address leaves 198. Each station asks for the reserved one
  // by name and must be offered another.
  for (std::uint8_t number = 1; number <= 198; ++number) {
    const DhcpMessage offer = ask(message(Type::discover, number, kReserved));
    ASSERT_TRUE(offer.type() == Type::offer && offer.yiaddr != kReserved) << int{number};
  }
  trace_server();
  phone->history().console.clear();
  // Station 199 finds only the reserved address left, and gets no answer sooner than that one.
  EXPECT_EQ(ask(message(Type::discover, 199)).type(), Type::none);
  lab.run(20ms);
  EXPECT_THAT(phone->console(),
              HasSubstr(" : DHCPS: Lease table full. No more addresses to offer\r\n"));
  // The pool is full for others, yet the station named in the reservation still gets its address.
  EXPECT_EQ(ask(message(Type::discover, 0xFF)).yiaddr, kReserved);
}

// A reservation of any of the records is printed with its whole hardware address when the table
// is filled, and that station is offered its address.
TEST_F(Nat, PrintsAReservationWithItsWholeHardwareAddress) {
  power_on();
  // An entry takes 30 bytes: 1 for the switch, 16 for the address text and 13 for the hardware
  // address with its closing zero.
  constexpr std::size_t kSecondRecord = kReservation + 1 + 16 + 13;
  write_into_record(*phone, kSecondRecord, "\001192.168.100.60");
  write_into_record(*phone, kSecondRecord + 17, "0A1B2C3D4E5F");
  restart();
  EXPECT_TRUE(phone->has_printed("DHCPS: Reserved: ip=192.168.100.60, mac=0a1b2c3d4e5f\n"));
  DhcpMessage discover = message(Type::discover, 1);
  discover.chaddr = {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};
  EXPECT_EQ(ask(discover).yiaddr, (Ipv4Address{192, 168, 100, 60}));
}

TEST_F(Nat, LetsInOnlyAnswersAndMappedPortsAndShowsNoPrivateAddress) {
  power_on();
  // Maps port 7000 of the outer address to the PC. Port 5000 has no map, so the asker can be
  // reached only through a session that it opened itself.
  write_into_record(*phone, kUdpMapAddress, "192.168.100.2");
  write_into_record(*phone, kUdpMapPort, "7000");
  restart();
  lab::IpHost pc(phone->pc(), kPc);
  Mailbox asker(pc, 5000);
  Mailbox service(pc, 7000);
  Mailbox peer(far_host, 80);
  Mailbox stranger(far_host, 81);
  const lab::Capture lan(lab.lan());
  // The frame goes to the hardware address of the telephone on the sender's side, so that the
  // telephone has to route it. The 50 ms let it arrive before the next step.
  const auto send = [&](Mailbox& from, base::MacAddress via, Endpoint to, std::string_view text) {
    from.socket.send(via, to, base::as_bytes(text));
    lab.run(50ms);
  };

  send(asker, kPcSideMac, peer.socket.local(), "out");
  ASSERT_EQ(peer.senders.size(), 1U);
  // The outer address and port that the telephone gave this session, learnt from what the peer
  // saw.
  const Endpoint mapped = peer.senders.front();
  EXPECT_EQ(mapped.address, kGlobal);
  send(peer, kLanMac, mapped, "back");
  // From the same host but another port: a session lets in only the exact endpoint that the PC
  // wrote to.
  send(stranger, kLanMac, mapped, "another port");
  send(stranger, kLanMac, {kGlobal, 5000}, "no map");
  send(stranger, kLanMac, {kGlobal, 7000}, "mapped");
  EXPECT_EQ(service.last, "mapped");
  for (const lab::SeenFrame& frame : lan.frames()) {
    const auto packet = lab::read_ip(frame.bytes);
    // Both real hosts on the LAN side have addresses that begin with 10, so any other source would
    // be a private address that came through untranslated.
    EXPECT_TRUE(!packet || packet->from.octet(0) == 10);
  }

  // Addressed to the PC itself but handed to the telephone's LAN side. Forwarding it without
  // translation would get past the filter.
  send(stranger, kLanMac, {kPc, 5000}, "straight in");
  phone->shell("natPortEnable 0, 0");
  send(peer, kLanMac, mapped, "turned off");
  // Translation is on again before the wait, so the next refusal comes from the age of the session
  // and not from the switch.
  phone->shell("natPortEnable 0, 1");
  lab.run(301s);
  send(peer, kLanMac, mapped, "expired");
  // Of all that was sent towards port 5000, the one answer from the peer is the only datagram that
  // got in.
  EXPECT_EQ(asker.senders, std::vector{peer.socket.local()});
  EXPECT_EQ(asker.last, "back");
}

TEST_F(Nat, AnEchoWhoseWordsAreAllZeroComesBackWithTheChecksumOfZeroWords) {
  power_on();
  lab::IpHost pc(phone->pc(), kPc);
  const lab::Capture seen(phone->pc());
  // Type 8, then a code, an identifier and a sequence number of 0, and no data.
  const std::vector<std::uint8_t> request = {8, 0, 0xF7, 0xFF, 0, 0, 0, 0};
  // The request's checksum 0xF7FF is the complement of its only other word that is not zero,
  // 0x0800. In the reply the type is 0 too, so all the summed words are zero.
  lab::Station(phone->pc())
      .send(lab::to_frame(
          lab::IpPacket{{kPcSideMac, pc.mac()}, kPc, kNatCallServer, lab::kProtocolIcmp, request}));
  lab.run(50ms);
  std::vector<std::vector<std::uint8_t>> replies;
  for (const lab::SeenFrame& frame : seen.frames()) {
    const auto packet = lab::read_ip(frame.bytes);
    if (packet && packet->to == kPc && packet->protocol == lab::kProtocolIcmp) {
      replies.emplace_back(packet->payload.begin(), packet->payload.end());
    }
  }
  // RFC 1071: words that are all 0 sum to +0, whose complement is 0xFFFF.
  EXPECT_THAT(replies,
              testing::ElementsAre(std::vector<std::uint8_t>{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST_F(Nat, CarriesAPcOverPppoeWithTheLinksNameServers) {
  lab::Concentrator concentrator(lab.lan());
  concentrator.setup().address = {10, 64, 0, 1};
  power_on(over_pppoe());
  // Reads one address out of the option, here the first name server. The raw bytes of both are
  // compared further down.
  const auto name_server = ask(message(Type::discover, 1)).address(DhcpMessage::kDnsServers);
  EXPECT_EQ(name_server, concentrator.setup().primary_dns);
  const DhcpMessage offer = ask(message(Type::discover, 2));
  const auto both = std::ranges::find(offer.options, DhcpMessage::kDnsServers,
                                      &std::pair<std::uint8_t, DhcpMessage::Value>::first);
  // The search must have found the option before its value is read through the iterator.
  ASSERT_NE(both, offer.options.end());
  DhcpMessage::Value servers;
  for (const Ipv4Address dns :
       {concentrator.setup().primary_dns, concentrator.setup().secondary_dns}) {
    for (int octet = 0; octet < 4; ++octet) servers.push_back(dns.octet(octet));
  }
  EXPECT_EQ(both->second, servers);

  lab::IpHost pc(phone->pc(), kPc);
  Mailbox asker(pc, 5000);
  Mailbox peer(far_host, 80);
  // Out and back over the link: the peer's answer goes to whatever address and port it saw, and
  // must reach the PC's own port.
  asker.socket.send(kPcSideMac, peer.socket.local(), base::as_bytes("out"));
  lab.run(100ms);
  ASSERT_EQ(peer.senders.size(), 1U);
  EXPECT_NE(peer.senders.front().address, kPc);
  peer.socket.send(peer.senders.front(), base::as_bytes("back"));
  lab.run(100ms);
  EXPECT_EQ(asker.last, "back");
}

// A link that names one name server gives the PC that one and no other; the settings' servers
// stand in only for a link that names none.
TEST_F(Nat, APppLinkOfOneNameServerGivesThePcThatOneAlone) {
  lab::Concentrator concentrator(lab.lan());
  concentrator.setup().address = {10, 64, 0, 1};
  // The concentrator now names no second server.
  concentrator.setup().secondary_dns = {};
  power_on(over_pppoe());
  const DhcpMessage offer = ask(message(Type::discover, 1));
  const auto servers = std::ranges::find(offer.options, DhcpMessage::kDnsServers,
                                         &std::pair<std::uint8_t, DhcpMessage::Value>::first);
  ASSERT_NE(servers, offer.options.end());
  const Ipv4Address primary = concentrator.setup().primary_dns;
  EXPECT_EQ(servers->second, (DhcpMessage::Value{primary.octet(0), primary.octet(1),
                                                 primary.octet(2), primary.octet(3), 0, 0, 0, 0}));
}

TEST_F(Nat, RubbishAndFloodsOfSessionsExhaustNothing) {
  power_on();
  lab::IpHost pc(phone->pc(), kPc);
  Mailbox peer(far_host, 80);
  std::mt19937 random(1);
  // Takes the number that follows the word "heap" in the report. The 4 is the length of that word.
  const auto heap = [&] {
    const std::string report = phone->shell("resourceShow");
    return std::stol(report.substr(report.find("heap") + 4));
  };
  // Each of the 2500 passes opens a session from a new source port and adds damaged packets on
  // both sides and a damaged DHCP message. At 2 ms a pass this takes 5 s, and the 100 s after it
  // let the telephone settle.
  const auto barrage = [&](std::uint16_t first_port) {
    for (std::uint16_t count = 0; count < 2500; ++count) {
      const Endpoint from{kPc, static_cast<std::uint16_t>(first_port + count)};
      phone->inject(lab::Port::pc, lab::to_frame(lab::Datagram{
                                       {kPcSideMac, pc.mac()}, from, peer.socket.local(), {}}));
      std::vector<std::uint8_t> rubbish = message(Type::discover, 1).bytes();
      // Cuts the message to a random length, from nothing up to one byte short of the whole.
      rubbish.resize(random() % rubbish.size());
      // About one byte in four is replaced, so that much of the structure survives and the damage
      // reaches the deeper steps of parsing.
      for (std::uint8_t& byte : rubbish) byte = random() % 4 == 0 ? random() : byte;
      // ICMP, TCP, UDP and GRE in turn.
      const std::uint8_t protocol = std::array{1, 6, 17, 47}[count % 4];
      phone->inject(lab::Port::pc,
                    lab::to_frame(lab::IpPacket{
                        {kPcSideMac, pc.mac()}, kPc, kNatCallServer, protocol, rubbish}));
      phone->inject(lab::Port::lan,
                    lab::to_frame(lab::IpPacket{
                        {kLanMac, far_host.mac()}, kNatCallServer, kGlobal, protocol, rubbish}));
      phone->inject(lab::Port::pc,
                    lab::to_frame(lab::Datagram{{base::MacAddress::broadcast(), pc.mac()},
                                                {{}, 68},
                                                {Ipv4Address::broadcast(), 67},
                                                rubbish}));
      lab.run(2ms);
    }
    lab.run(100s);
  };
  // The first barrage lets tables and pools grow to their working size. Only growth beyond that,
  // in the second one, would point to memory that is not given back.
  barrage(10000);
  const long full = heap();
  // Ports 20000 to 22499 do not overlap the first 10000 to 12499, so these are new sessions again.
  barrage(20000);
  EXPECT_LT(heap() - full, 64 * 1024);
  // Twice 2500 datagrams from the PC, and none may be lost, not even while the session table is
  // under pressure.
  EXPECT_GE(peer.senders.size(), 5000U);
  EXPECT_EQ(ask(message(Type::discover, 9)).type(), Type::offer);
  EXPECT_TRUE(phone->history().resets.empty());
}

TEST_F(Nat, TheShellSuspendsActivatesAndDisablesTheServerAndReportsItsState) {
  power_on();
  trace_server();
  // Station 1 takes the first address before the steps begin, so the steps can tell an emptied
  // table from one that was kept.
  ASSERT_EQ(ask(message(Type::discover, 1)).yiaddr, kPc);
  // Active and enabled are separate states: the server answers only when both hold, and the status
  // text depends on both.
  struct Step {
    const char* line;
    std::vector<std::string> printed;
    std::string status;
    bool active;
    bool enabled;
    /// For the DISCOVER of a new station; nothing when it goes unanswered.
    std::optional<Ipv4Address> offered;
  };
  const std::string kIgnored = "DHCPS: Suspended. So Ignoring the packet";
  const std::string kNotListed = "DHCPS: Local DHCP server not enabled ";
  // Followed by the offers: activation after a suspension gives .2 again, a second activation
  // changes nothing and the next station gets .3, and disabling and enabling keep the table, so
  // the last one gets .4.
  const std::vector<Step> steps = {
      {"gw_dhcpsSuspend",
       {" : DHCPS: Suspended\r\n", "value = 1 "},
       "DHCP Server Inactive",
       false,
       true,
       std::nullopt},
      // Already suspended, it says so no more.
      {"gw_dhcpsSuspend", {"value = 1 "}, "DHCP Server Inactive", false, true, std::nullopt},
      // Activation empties the table, so the first address is free again.
      {"gw_dhcpsActivate",
       {"[BOOTMSG] DHCPS: Activated\nvalue = 1 "},
       "DHCP Server Active",
       true,
       true,
       kPc},
      {"gw_dhcpsActivate",
       {"value = 1 "},
       "DHCP Server Active",
       true,
       true,
       Ipv4Address{192, 168, 100, 3}},
      {"gw_dhcpsSetEnableFlag 0",
       {"DHCPS: Set DHCP Server mode to 'Disable'", "value = 1 "},
       "DHCP Server Disabled",
       true,
       false,
       std::nullopt},
      {"gw_dhcpsSetEnableFlag 1",
       {"DHCPS: Set DHCP Server mode to 'Enable'", "value = 1 "},
       "DHCP Server Active",
       true,
       true,
       Ipv4Address{192, 168, 100, 4}},
  };
  std::uint8_t station_number = 1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    const std::string printed = typed(step.line);
    for (const std::string& text : step.printed) EXPECT_THAT(printed, HasSubstr(text));
    // Nothing is announced that the step does not expect.
    for (const std::string announcement : {"DHCPS: Suspended\r", "Activated", "Server mode"}) {
      // Works out from the step's own expected lines whether this announcement should appear, so
      // that one that comes unasked fails as surely as one that is missing.
      const bool expected = std::ranges::any_of(step.printed, [&](const std::string& text) {
        return text.find(announcement) != std::string::npos;
      });
      EXPECT_EQ(printed.find(announcement) != std::string::npos, expected) << announcement;
    }
    EXPECT_THAT(phone->shell("gw_dhcpsGetDhcpsStatusString"),
                HasSubstr("value = \"" + step.status + "\"\n"));
    EXPECT_EQ(phone->shell("gw_dhcpsPrintDhcpsStatus"), step.status + "\nvalue = 0 = 0x0\n");
    EXPECT_THAT(phone->shell("gw_dhcpsGetActiveState"),
                HasSubstr(step.active ? "value = 1 " : "value = 0 "));
    EXPECT_THAT(phone->shell("gw_dhcpsGetEnableFlag"),
                HasSubstr(step.enabled ? "value = 1 " : "value = 0 "));
    const std::string listing = typed("gw_dhcpsPrintDhcpsTable");
    // The listing shows either the table or the notice, never both and never neither.
    EXPECT_EQ(listing.find("[DHCP LEASE Table]") == std::string::npos,
              listing.find(kNotListed) != std::string::npos);
    EXPECT_EQ(listing.find(kNotListed) != std::string::npos, !step.active || !step.enabled);

    phone->history().console.clear();
    // The number goes up before it is used, so each step asks as a station that has not been seen
    // before. A known one would be offered what it already holds.
    const DhcpMessage offer = ask(message(Type::discover, ++station_number));
    lab.run(20ms);
    if (step.offered) {
      EXPECT_EQ(offer.yiaddr, *step.offered);
      EXPECT_THAT(phone->console(), Not(HasSubstr(kIgnored)));
    } else {
      EXPECT_EQ(offer.type(), Type::none);
      EXPECT_THAT(phone->console(), HasSubstr(kIgnored));
    }
  }
}

TEST_F(Nat, AnswersNoMessageButADiscoverARequestOrARelease) {
  power_on();
  trace_server();
  // Message types that clients or servers may send but that this server does not serve. Type 8 is
  // given by its number.
  for (const Type type : {Type::decline, Type::ack, Type::nak, Type{8}}) {
    phone->history().console.clear();
    EXPECT_EQ(ask(message(type, 1, kPc)).type(), Type::none) << int(type);
    lab.run(20ms);
    EXPECT_THAT(phone->console(), HasSubstr(" : DHCPS: Unsupported message type\r\n"));
  }
  phone->history().console.clear();
  // A release from a station that holds nothing is traced but gets no answer, as releases have
  // none.
  EXPECT_EQ(ask(message(Type::release, 1)).type(), Type::none);
  lab.run(20ms);
  EXPECT_THAT(phone->console(), HasSubstr(" : DHCPS: Received RELEASE message\r\n"));
  EXPECT_EQ(ask(message(Type::discover, 1)).yiaddr, kPc) << "the release changed nothing";
}

// The server traces each message that it takes from the PC side, what kind it is, and its answer.
TEST_F(Nat, TracesEachMessageItServesAndItsAnswer) {
  power_on();
  EXPECT_TRUE(phone->has_printed("[BOOTMSG] DHCPS: DHCP Server Enabled and Initialized\n"));
  trace_server();
  const std::vector<std::string> taken = {"DHCPS: receive DHCP packet ", "DHCPS: parsing packet ",
                                          "DHCPS: ********** OK, inner of cpmac1 so go "};
  const struct {
    // The DISCOVER comes first, so that the REQUEST names an address the station has already been
    // offered.
    Type type;
    const char* received;
  } messages[] = {{Type::discover, "DHCPS: Received DISCOVER message"},
                  {Type::request, "DHCPS: Received REQUEST message"}};
  for (const auto& each : messages) {
    phone->history().console.clear();
    EXPECT_NE(ask(message(each.type, 1, kPc)).type(), Type::none);
    lab.run(20ms);
    std::vector<std::string> traced;
    // Other tasks may trace in the same 20 ms, so only the server's own lines are kept. Their
    // order is compared as well as their text.
    for (const std::string& line : trace_lines(phone->console())) {
      if (line.starts_with("DHCPS: ")) traced.push_back(line);
    }
    std::vector<std::string> expected = taken;
    expected.insert(expected.end(), {each.received, "DHCPS: Sent response message"});
    EXPECT_EQ(traced, expected) << each.received;
  }
}

// With the debug switch on, each message is dumped, field by field and option by option, before the
// server looks at where it came from.
TEST_F(Nat, DumpsEveryMessageWhileTheDebugSwitchIsOn) {
  power_on();
  trace_server();
  DhcpMessage discover = message(Type::discover, 0xAB, {192, 168, 100, 9});
  discover.xid = 0x89ABCDEF;
  discover.ciaddr = {10, 1, 2, 3};
  discover.yiaddr = {10, 4, 5, 6};
  discover.siaddr = {10, 7, 8, 9};
  discover.set(61, {1, 2, 0, 0, 0, 7, 0xFE});
  std::vector<std::uint8_t> bytes = discover.bytes();
  // These fields are written straight into the encoded message, at their fixed offsets. Numbers of
  // two bytes have the high byte first: 0x01 and 0x02 are 258.
  bytes[3] = 4;                                                   // hops
  bytes[8] = 0x01, bytes[9] = 0x02;                               // elapsed seconds: 258
  bytes[10] = 0x80, bytes[11] = 0;                                // flags: broadcast
  bytes[24] = 172, bytes[25] = 16, bytes[26] = 0, bytes[27] = 1;  // giaddr
  const std::string dump =
      "DHCP Message fields\n"
      "Message type: 1\n"
      "Hardware type: 1\n"
      "Hardware length: 6\n"
      "Hops: 4\n"
      "Transaction id: 0x89abcdef\n"
      "Elapsed time: 258\n"
      "Flags: 32768\n"
      "ciaddr: 10.1.2.3\n"
      "yiaddr: 10.4.5.6\n"
      "siaddr: 10.7.8.9\n"
      "giaddr: 172.16.0.1\n"
      "chaddr: 0200000001ab\n"
      "Option Type:53 Length: 1 01\n"
      "Option Type:50 Length: 4 c0a86409\n"
      "Option Type:61 Length: 7 010200000007fe\n"
      "DHCP type: 1\n"
      "Requested address: 192.168.100.9\n"
      "Client key: 010200000007fe\n";
  // Waits for the trace task, then takes the console's text and leaves it empty, so that each call
  // returns only what is new. Carriage returns are dropped because trace lines end with one and
  // the dump's lines do not.
  const auto console = [&] {
    lab.run(20ms);
    std::string text = std::exchange(phone->history().console, "");
    std::erase(text, '\r');
    return text;
  };

  // The station is not yet known on the PC side.
  EXPECT_TRUE(ask(lab.lan(), bytes, station(0xAB)).empty());
  EXPECT_THAT(console(), Not(HasSubstr("DHCP Message fields")));

  phone->shell("dhcpsDebug = 1");
  // Throws away what the assignment itself printed.
  console();
  // The message comes from the LAN side and gets no answer, but it is dumped all the same: the
  // dump does not depend on the server accepting it.
  EXPECT_TRUE(ask(lab.lan(), bytes, station(0xAB)).empty());
  std::string seen = console();
  EXPECT_THAT(seen, HasSubstr(dump));
  EXPECT_THAT(seen, HasSubstr(" : DHCPS: The client MAC addres :02-00-00-00-01-ab\n"));
  EXPECT_THAT(seen, HasSubstr(" : DHCPS: *********** But, not inner of cpmac1 so continue \n"));
  EXPECT_THAT(seen, Not(HasSubstr("so go")));

  // From the PC port the same bytes are dumped, accepted and answered.
  EXPECT_EQ(ask(phone->pc(), bytes, station(0xAB)).size(), 300U);
  seen = console();
  EXPECT_THAT(seen, HasSubstr(dump));
  EXPECT_THAT(seen, HasSubstr(" : DHCPS: ********** OK, inner of cpmac1 so go \n"));
  EXPECT_THAT(seen, Not(HasSubstr("so continue")));
}

// A refusal keeps the address field as the client sent it.
TEST_F(Nat, RefusesARequestForAnAddressNotOfferedToTheClient) {
  power_on();
  ASSERT_EQ(ask(message(Type::discover, 1)).yiaddr, kPc);
  // Station 2 asks for the address that was offered to station 1.
  DhcpMessage request = message(Type::request, 2, kPc);
  // A value that the server would never fill in by itself, so that finding it in the refusal shows
  // the field was left alone.
  request.yiaddr = {10, 9, 8, 7};
  const DhcpMessage refusal = ask(request);
  EXPECT_EQ(refusal.type(), Type::nak);
  EXPECT_EQ(refusal.yiaddr, (Ipv4Address{10, 9, 8, 7}));
  EXPECT_EQ(refusal.address(DhcpMessage::kServer), (Ipv4Address{192, 168, 100, 1}));
}

// Of the record's port maps, the first ten are read, and each only with a whole address and a port
// of digits alone.
TEST_F(Nat, MapsTheUdpPortOfEachOfTheFirstTenEntriesThatIsWhole) {
  power_on();
  struct Entry {
    std::size_t index;
    const char* address;
    const char* port;
    bool mapped;
  };
  // The index gives both the place in the record and the port to try, 7000 plus the index. Between
  // them the rows have a letter in the port, an address of three parts, a port of 0, and index 10,
  // which is the eleventh entry.
  const Entry entries[] = {
      {1, "192.168.100.2", "7001", true}, {2, "192.168.100.2", "70a2", false},
      {3, "192.168.100", "7003", false},  {4, "192.168.100.2", "0", false},
      {9, "192.168.100.2", "7009", true}, {10, "192.168.100.2", "7010", false},
  };
  for (const Entry& entry : entries) {
    // Address texts are 16 bytes apart and port texts 6, each in a table of its own.
    write_into_record(*phone, kUdpMapAddress + 16 * entry.index, entry.address);
    write_into_record(*phone, kUdpMapPort + 6 * entry.index, entry.port);
  }
  restart();
  lab::IpHost pc(phone->pc(), kPc);
  Mailbox stranger(far_host, 81);
  for (const Entry& entry : entries) {
    const auto port = static_cast<std::uint16_t>(7000 + entry.index);
    Mailbox service(pc, port);
    stranger.socket.send(kLanMac, {kGlobal, port}, base::as_bytes(std::string_view("in")));
    lab.run(50ms);
    // Compares both ways: a valid entry must let the datagram in, and a faulty one must keep it
    // out.
    EXPECT_EQ(service.last == "in", entry.mapped) << entry.index;
  }
}

// The server reads options that begin before byte 490 of the message, and at most 16 bytes of a
// hardware address, which is the client's key without a client identifier.
TEST_F(Nat, ReadsOptionsBeforeByte490AndSixteenBytesOfTheHardwareAddress) {
  power_on();
  const auto discover_with_identifier_at = [](std::uint8_t from, std::size_t at) {
    std::vector<std::uint8_t> bytes = message(Type::discover, from).bytes();
    // Cuts the message at its end mark, so that more options can follow. The search starts at 240,
    // where the options begin.
    bytes.resize(std::ranges::find(bytes.begin() + 240, bytes.end(), 255) - bytes.begin());
    // Zeros are padding between options, so the server steps over them until it reaches the wanted
    // position.
    bytes.resize(at, 0);
    bytes.insert(bytes.end(), {61, 7, 1, 2, 0, 0, 0, 7, from, 255});
    return bytes;
  };
  ask(phone->pc(), discover_with_identifier_at(1, 489), station(1));
  // One byte further, and the identifier is no longer read. The client is then known by its
  // hardware address, as the table shows below.
  ask(phone->pc(), discover_with_identifier_at(2, 490), station(2));
  std::vector<std::uint8_t> long_address = message(Type::discover, 3).bytes();
  // Claims a hardware address of 20 bytes, although the field in the message holds 16.
  long_address[2] = 20;
  // The field runs from byte 28 to 43. After the six bytes of the station each byte is given its
  // own offset as value, so 34 to 43 appear as 22 to 2b, and 44 to 47 lie outside and must not be
  // listed.
  for (std::uint8_t at = 34; at < 48; ++at) long_address[at] = at;
  ask(phone->pc(), long_address, station(3));
  std::vector<std::uint8_t> long_request = long_address;
  // Turns the DISCOVER into a REQUEST: byte 242 is the value of the type option, and the requested
  // address goes in right after it, at 243.
  long_request[242] = static_cast<std::uint8_t>(Type::request);
  long_request.insert(long_request.begin() + 243, {50, 4, 192, 168, 100, 4});
  EXPECT_EQ(DhcpMessage::read(ask(phone->pc(), long_request, station(3)))->type(), Type::ack);

  const std::string listing = phone->shell("gw_dhcpsPrintDhcpsTable");
  // Of the 20 bytes the client names, the 16 of the field: its MAC address and 22 to 2b.
  const std::string sixteen = "02000000010322232425262728292a2b";
  EXPECT_THAT(listing, HasSubstr("192.168.100.2  IN USE  020000000101   01020000000701"));
  EXPECT_THAT(listing, HasSubstr("192.168.100.3  IN USE  020000000102   020000000102 "));
  // Both columns hold the same 32 digits, since the hardware address is also the client's key
  // here, and they fill the width so that no space is left between them.
  EXPECT_THAT(listing, HasSubstr("192.168.100.4  IN USE  " + sixteen + sixteen + "\n"));
}

// The TCP port maps of the record, by the connection attempts that reach the PC.
TEST_F(Nat, MapsTheTcpPortOfEachOfTheFirstTenEntriesThatIsWhole) {
  power_on();
  const struct {
    std::size_t index;
    const char* port;
    bool mapped;
  } entries[] = {{0, "8000", true}, {3, "80x3", false}, {9, "8009", true}, {10, "8010", false}};
  for (const auto& entry : entries) {
    // All entries have a good address, so the port text and the place in the table alone decide.
    write_into_record(*phone, kTcpMapAddress + 16 * entry.index, "192.168.100.2");
    write_into_record(*phone, kTcpMapPort + 6 * entry.index, entry.port);
  }
  restart();
  lab::IpHost pc(phone->pc(), kPc);
  const lab::Capture on_pc(phone->pc());
  for (const auto& entry : entries) {
    const auto port = static_cast<std::uint16_t>(8000 + entry.index);
    // Nothing has to listen on the PC: it is enough that the attempt to connect is seen on its
    // side.
    lab::TcpClient caller(far_host, {kGlobal, port});
    lab.run(100ms);
    const bool reached = std::ranges::any_of(on_pc.frames(), [&](const lab::SeenFrame& seen) {
      const auto packet = lab::read_ip(seen.bytes);
      // Bytes 2 and 3 of a TCP header are the destination port, high byte first: 31 and 73 give 31
      // * 256 + 73 = 8009. The size is checked before they are read. The capture keeps growing,
      // but each entry has its own port, so earlier attempts do not match.
      return packet && packet->to == kPc && packet->protocol == 6 && packet->payload.size() > 4 &&
             packet->payload[2] * 256 + packet->payload[3] == port;
    });
    EXPECT_EQ(reached, entry.mapped) << entry.index;
  }
}

}  // namespace
}  // namespace tests
