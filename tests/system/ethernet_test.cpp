// What a telephone does with the frames on its two ports.
#include <random>

#include "lab/ip_host.h"
#include "tests/support/system_test.h"

namespace tests {
namespace {

using lab::Frame;
using lab::Port;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr base::Ipv4Address kPhoneAddress{192, 168, 100, 10};
constexpr base::Ipv4Address kOtherAddress{192, 168, 100, 99};
constexpr base::MacAddress kPhoneMac{{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
constexpr base::MacAddress kOtherMac{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};
constexpr base::MacAddress kAll = base::MacAddress::broadcast();
constexpr base::MacAddress kAuthenticators{{0x01, 0x80, 0xC2, 0x00, 0x00, 0x03}};
constexpr lab::EthernetHeader kToPhone{kPhoneMac, kOtherMac};

constexpr std::uint8_t kIcmp6 = 58;
/// The other station's link-local address, and then the telephone's.
constexpr std::array<std::uint8_t, 32> kLinkLocalPair{
    0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,    1,
    0xFE, 0x80, 0, 0, 0, 0, 0, 0, 2, 0x11, 0x22, 0xFF, 0xFE, 0x33, 0x44, 0x55};

class Ethernet : public SystemTest {
 protected:
  lab::Telephone& start_connected(lab::Settings settings = {}, std::string image = "orv7750k") {
    settings.merge(static_address(kPhoneAddress));
    settings["HWA_0"] = kPhoneMac.text();
    lab::Telephone& phone = start({.image = std::move(image), .settings = settings});
    EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
    return phone;
  }

  bool answers_ping(lab::IpHost& from, base::Ipv4Address target) {
    const int before = from.echo_replies();
    from.ping(target);
    return lab.run_until([&] { return from.echo_replies() > before; }, 1s);
  }

  lab::IpHost server{lab.lan(), {192, 168, 100, 2}};
};

std::vector<Frame> sent_by(base::MacAddress source, const lab::Station& listener) {
  std::vector<Frame> frames;
  for (const lab::SeenFrame& seen : listener.frames()) {
    const auto frame = lab::read_ethernet(seen.bytes);
    if (frame && frame->ethernet.source == source) frames.push_back(seen.bytes);
  }
  return frames;
}

Frame arp_from(base::Ipv4Address sender, lab::Arp::Operation operation) {
  return to_frame(lab::Arp{{kAll, kOtherMac}, operation, kOtherMac, sender, {}, kPhoneAddress});
}

TEST_F(Ethernet, APcReachesTheLanThroughTheSwitchAndOverhearsNothingForTheTelephone) {
  lab::Telephone& phone = start_connected();
  lab::IpHost pc(phone.pc(), {192, 168, 100, 50});
  EXPECT_TRUE(answers_ping(pc, server.address()));
  EXPECT_TRUE(answers_ping(pc, kPhoneAddress));
  EXPECT_TRUE(answers_ping(server, kPhoneAddress));

  const lab::Capture overheard(phone.pc());
  EXPECT_TRUE(answers_ping(server, kPhoneAddress));
  EXPECT_THAT(sent_by(server.mac(), overheard), IsEmpty());
}

TEST_F(Ethernet, ACableThatIsOutStaysOutAcrossAPowerCycle) {
  lab::Telephone& phone = start_connected();
  EXPECT_THAT(phone.shell("eimLinkConfigShow 0"), HasSubstr("0xe0e0"));
  phone.set_link(Port::pc, false);
  phone.power_cycle();
  ASSERT_TRUE(comes_to_show(phone, "QUINTARELL") && comes_to_show(phone, "NETWORK CONNECT"));
  lab::IpHost pc(phone.pc(), {192, 168, 100, 50});
  EXPECT_FALSE(answers_ping(pc, server.address()));

  phone.shell("bridgeConfig 0, 1, 4");
  phone.shell("eimLinkConfigShow 1");
  EXPECT_TRUE(comes_to_print(phone, "Port 1(LAN) Link UP with 10 Mbps HALF DUPLEX", 1s) &&
              comes_to_print(phone, "Port 2(PC) Link DOWN ", 1s));
}

// The link query logs each switch port's link, its speed and its duplex.
TEST_F(Ethernet, TheLinkQueryTellsTheSpeedAndDuplexOfEachPort) {
  lab::Telephone& phone = start_connected();
  phone.shell("eimLinkConfigShow 1");
  EXPECT_TRUE(comes_to_print(phone,
                             "Port 1(LAN) Link UP with 100 Mbps FULL DUPLEX\n"
                             "Port 2(PC) Link UP with 100 Mbps FULL DUPLEX\n",
                             1s));
  phone.shell("bridgeConfig 0, 2, 5");
  phone.shell("bridgeConfig 0, 1, 2");
  lab.run(100ms);
  phone.history().console.clear();
  phone.shell("eimLinkConfigShow 1");
  EXPECT_TRUE(comes_to_print(phone,
                             "Port 1(LAN) Link UP with 100 Mbps HALF DUPLEX\n"
                             "Port 2(PC) Link UP with 10 Mbps FULL DUPLEX\n",
                             1s));
}

// The shell's summary of the two links gives, for the LAN port (Enet0) and the PC port (Enet1),
// the speed, the duplex and whether the link is up.
TEST_F(Ethernet, TheShellSummarisesBothLinks) {
  lab::Telephone& phone = start_connected();
  EXPECT_THAT(phone.shell("eimshow"), HasSubstr("Link Speed -    Enet0: 100  Enet1: 100\n"
                                                "Duplex Mode -   Enet0: FDX  Enet1: FDX\n"
                                                "Link         -  Enet0:  ON  Enet1:  ON\n"));
  phone.shell("bridgeConfig 0, 2, 5");
  phone.shell("bridgeConfig 0, 1, 2");
  lab.run(100ms);
  EXPECT_THAT(phone.shell("eimshow"), HasSubstr("Link Speed -    Enet0: 100  Enet1:  10\n"
                                                "Duplex Mode -   Enet0: HDX  Enet1: FDX\n"
                                                "Link         -  Enet0:  ON  Enet1:  ON\n"));
  phone.set_link(Port::pc, false);
  lab.run(100ms);
  EXPECT_THAT(phone.shell("eimshow"), HasSubstr("Link         -  Enet0:  ON  Enet1: OFF\n"));
}

// In the switch type the DHCP client's raw frames go out as any others, also to the PC port.
TEST_F(Ethernet, TheDhcpClientsRequestsReachBothPorts) {
  lab::Telephone& phone =
      start({.settings = {{"NETWORK_MODE", "DHCP"}, {"HWA_0", std::string(kPhoneMac.text())}}});
  const lab::Capture on_lan(lab.lan());
  const lab::Capture on_pc(phone.pc());
  const auto asked = [&](const lab::Capture& capture) {
    for (const lab::SeenFrame& seen : capture.frames()) {
      const auto datagram = lab::read_udp(seen.bytes);
      if (datagram && datagram->ethernet.source == kPhoneMac && datagram->to.port == 67) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(lab.run_until([&] { return asked(on_lan) && asked(on_pc); }, 20s));
}

TEST_F(Ethernet, EapolPassesBetweenThePortsButNothingElseToItsAddress) {
  lab::Telephone& phone = start_connected();
  const lab::Capture on_lan(lab.lan());
  const lab::Capture on_pc(phone.pc());
  const Frame body{1, 1, 0, 0};
  const Frame from_pc = to_frame(lab::EthernetFrame{{kAuthenticators, kOtherMac}, 0x888E, body});
  const Frame tagged_from_lan =
      to_frame(lab::EthernetFrame{{kAuthenticators, kOtherMac, {{7, 1}}}, 0x888E, body});

  phone.inject(Port::pc, from_pc);
  phone.inject(Port::lan, tagged_from_lan);
  phone.inject(Port::pc, to_frame(lab::EthernetFrame{{kAuthenticators, kOtherMac}, 0x88CC, body}));
  lab.run(100ms);
  EXPECT_THAT(sent_by(kOtherMac, on_lan), ElementsAre(from_pc));
  EXPECT_THAT(sent_by(kOtherMac, on_pc), ElementsAre(tagged_from_lan));
}

TEST_F(Ethernet, AClaimOnTheAddressIsReportedAndEndsWhenTheStationAsksUnderAnother) {
  lab::Telephone& phone = start_connected();
  lab.run(3s);
  phone.inject(Port::lan, arp_from(kOtherAddress, lab::Arp::Operation::request));
  lab.run(1s);
  EXPECT_FALSE(phone.has_printed("is using my IP address"));

  phone.inject(Port::lan, arp_from(kPhoneAddress, lab::Arp::Operation::reply));
  EXPECT_TRUE(
      comes_to_print(phone, "arp: 00:1a:2b:3c:4d:5e is using my IP address 192.168.100.10!"));
  EXPECT_TRUE(comes_to_show(phone, "IP CONFLICT", 1s));

  phone.inject(Port::lan, arp_from(kOtherAddress, lab::Arp::Operation::reply));
  EXPECT_FALSE(comes_to_print(phone, "### IP CONFLICT RELEASE", 1s));
  const base::MacAddress third{{0x02, 0, 0, 0, 0, 0x77}};
  phone.inject(Port::lan, to_frame(lab::Arp{{kAll, third},
                                            lab::Arp::Operation::request,
                                            third,
                                            {192, 168, 100, 77},
                                            {},
                                            kPhoneAddress}));
  EXPECT_FALSE(comes_to_print(phone, "### IP CONFLICT RELEASE", 1s)) << "another station";
  // With the debug switch on, each frame from the other station is told of.
  EXPECT_FALSE(phone.has_printed("Destmac"));
  phone.shell("chk_arp_debug = 1");
  phone.inject(Port::lan, arp_from(kPhoneAddress, lab::Arp::Operation::request));
  EXPECT_FALSE(comes_to_print(phone, "### IP CONFLICT RELEASE", 1s)) << "asking under ours";
  EXPECT_TRUE(phone.has_printed("Destmac = 00:1a:2b:3c:4d:5e\n"));
  phone.inject(Port::lan, arp_from(kOtherAddress, lab::Arp::Operation::request));
  EXPECT_TRUE(comes_to_print(phone, "### IP CONFLICT RELEASE", 1s));
}

TEST_F(Ethernet, InNatModeThePortsAreApartAndDhcpClientsOfThePcSideAreListed) {
  lab::Settings settings = static_address({10, 0, 0, 10});
  settings["NET_NAT_MODE"] = "TRUE";
  lab::Telephone& phone = start_connected(settings);
  lab::IpHost outside(lab.lan(), {10, 0, 0, 2});
  lab::IpHost pc(phone.pc(), {192, 168, 100, 50});
  EXPECT_TRUE(answers_ping(outside, {10, 0, 0, 10}));
  EXPECT_TRUE(answers_ping(pc, {192, 168, 100, 1}));
  EXPECT_FALSE(answers_ping(pc, server.address()));

  const auto ask = [&](Port port, int client) {
    const base::MacAddress mac{{2, 0, 0, 0, std::uint8_t(client >> 8), std::uint8_t(client)}};
    phone.inject(port, to_frame(lab::Datagram{{kAll, mac}, {{}, 68}, {{255, 255, 255, 255}, 67}}));
    lab.run(1ms);
  };
  for (int client = 0; client <= 256; ++client) ask(Port::pc, client);
  ask(Port::pc, 1);
  ask(Port::lan, 0x999);
  EXPECT_THAT(phone.shell("mac_list_printall"),
              testing::AllOf(HasSubstr("   0: mac = 020000-000001\n"),
                             HasSubstr(" 255: mac = 020000-000100\n"), Not(HasSubstr(" 256:"))));

  EXPECT_THAT(phone.shell("phy_test 2"), HasSubstr("Change Success."));
  EXPECT_THAT(phone.shell("showCpmacConfig 0"), HasSubstr("10 Mbit/s full duplex"));
  const lab::Capture capture(lab.lan());
  phone.shell("phy_send 1");
  const std::vector<Frame> test_frames = sent_by({{6, 7, 8, 9, 10, 11}}, capture);
  ASSERT_EQ(test_frames.size(), 250U);
  // Byte i of each is i modulo 256, for 1024 bytes.
  Frame expected(1024);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(test_frames.front(), expected);
  // One leaves every two ticks, 4 ms, for the second.
  std::vector<lab::Time> times;
  for (const lab::SeenFrame& seen : capture.frames()) {
    if (seen.bytes == expected) times.push_back(seen.at);
  }
  ASSERT_EQ(times.size(), 250U);
  EXPECT_GE(times.back() - times.front(), 990ms);
  EXPECT_LE(times.back() - times.front(), 1000ms);
}

// The link-test tools force each mode of the LAN side's MAC in the NAT type, and refuse the
// others; the link query reads both MACs. In the switch type the tools have nothing to test.
TEST_F(Ethernet, TheLinkTestToolsForceEachModeOfTheLanMacAndTellBothLinks) {
  lab::Telephone& phone = start_connected({{"NET_NAT_MODE", "TRUE"}});
  const struct {
    const char* mode;
    const char* link;
  } modes[] = {{"1", "10 Mbit/s half duplex"},  {"2", "10 Mbit/s full duplex"},
               {"3", "100 Mbit/s half duplex"}, {"4", "100 Mbit/s full duplex"},
               {"1", "10 Mbit/s half duplex"},  {"5", "100 Mbit/s full duplex"}};
  for (const auto& [mode, link] : modes) {
    EXPECT_THAT(phone.shell(std::string("phy_test ") + mode),
                HasSubstr("Change Success.\nvalue = 0 "))
        << mode;
    EXPECT_THAT(phone.shell("showCpmacConfig 0"), HasSubstr(link)) << mode;
  }
  for (const char* mode : {"0", "6"}) {
    EXPECT_EQ(phone.shell(std::string("phy_test ") + mode),
              "Setting Again\n1(10_Half), 2(10_Full), 3(100_Half), 4(100_Full)\n"
              "value = -1 = 0xffffffff\n")
        << mode;
  }
  EXPECT_THAT(phone.shell("cpmacPrivFlagChange 0, 0x100000, 1"), HasSubstr("value = 0 "));
  EXPECT_THAT(phone.shell("showCpmacConfig 0"), HasSubstr("10 Mbit/s half duplex"));
  EXPECT_THAT(phone.shell("cpmacPrivFlagChange 0, 0x100000, 0"), HasSubstr("value = 0 "));
  EXPECT_THAT(phone.shell("showCpmacConfig 0"), HasSubstr("100 Mbit/s full duplex")) << "cleared";
  EXPECT_THAT(phone.shell("cpmacPrivFlagChange 2, 0x100000, 1"),
              HasSubstr("The specified cpmac instance does not exist or is incorrect.\n"
                        "value = -1 "));

  EXPECT_THAT(phone.shell("eimLinkConfigShow 0"), HasSubstr("value = 32896 = 0x8080"));
  phone.set_link(Port::pc, false);
  lab.run(100ms);
  phone.history().console.clear();
  EXPECT_THAT(phone.shell("cpmacLinkShow 0"), HasSubstr("value = 128 = 0x80"));
  lab.run(100ms);
  EXPECT_FALSE(phone.has_printed("CPMAC 0 Link")) << "only asked";
  phone.shell("eimLinkConfigShow 1");
  EXPECT_TRUE(comes_to_print(phone, "CPMAC 0 Link up\nCPMAC 1 Link down\n", 1s));
  phone.set_link(Port::lan, false);
  phone.set_link(Port::pc, true);
  lab.run(100ms);
  EXPECT_THAT(phone.shell("eimLinkConfigShow 0"), HasSubstr("value = 32768 = 0x8000"));
  phone.shell("eimLinkConfigShow 1");
  EXPECT_TRUE(comes_to_print(phone, "CPMAC 0 Link down\nCPMAC 1 Link up\n", 1s));
  phone.switch_off();

  lab::Telephone& switching = start_connected();
  for (const char* call : {"phy_test 1", "phy_send 1"}) {
    EXPECT_THAT(switching.shell(call),
                HasSubstr("now network mode is SWITCH.. Not need phy test\nvalue = 0 "))
        << call;
  }
}

// A static boot line's gateway becomes the default route: the answer to a host of another
// network goes to the gateway's Ethernet address.
TEST_F(Ethernet, TheGatewayOfAStaticBootLineIsTheDefaultRoute) {
  start_connected();
  const lab::IpHost gateway(lab.lan(), {192, 168, 100, 1});
  lab::IpHost far(lab.lan(), {10, 9, 8, 7});
  const lab::Capture capture(lab.lan());
  far.ping(kPhoneAddress);
  const auto answered = [&] {
    for (const lab::SeenFrame& seen : capture.frames()) {
      const auto packet = lab::read_ip(seen.bytes);
      if (packet && packet->to == far.address() && packet->protocol == lab::kProtocolIcmp &&
          packet->ethernet.destination == gateway.mac()) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(lab.run_until(answered, 1s));
}

void put16(Frame& frame, std::size_t at, std::size_t value) {
  base::ByteWriter(base::MutableBytes(frame).subspan(at)).be16(value);
}

void put_checksum(Frame& data, std::size_t at, Frame covered) {
  put16(data, at, 0);
  covered.insert(covered.end(), data.begin(), data.end());
  put16(data, at, lab::internet_checksum(covered));
}

/// From the other station to the telephone. An ICMP message is given its checksum.
Frame ipv6_frame(std::uint8_t next_header, Frame data) {
  if (next_header == kIcmp6) {
    Frame covered{0, std::uint8_t(data.size()), 0, kIcmp6};
    covered.insert(covered.end(), kLinkLocalPair.begin(), kLinkLocalPair.end());
    put_checksum(data, 2, covered);
  }
  Frame packet(40 + data.size());
  base::ByteWriter out(packet);
  out.be32(0x60000000).be16(data.size()).u8(next_header).u8(255).bytes(kLinkLocalPair).bytes(data);
  return to_frame(lab::EthernetFrame{kToPhone, 0x86DD, packet});
}

TEST_F(Ethernet, AnIpv6PathThatClaimsToCarryNoDataDoesNotHangTheTelephone) {
  lab::Telephone& phone = start_connected();
  lab.run(3s);
  Frame echo(64);
  echo[0] = 128;
  Frame too_big(48);
  base::ByteWriter(too_big)
      .be32(0x02000000)
      .be32(48)
      .fill(24)
      .bytes(base::Bytes(kLinkLocalPair).first(16));
  for (const Frame& message : {echo, too_big, echo}) {
    phone.inject(Port::lan, ipv6_frame(kIcmp6, message));
  }
  EXPECT_TRUE(answers_ping(server, kPhoneAddress));
}

/// Frames that are sound as far as some layer, and rubbish from there on.
class Rubbish {
 public:
  Frame next() {
    Frame frame = below(2) == 0 ? ipv4() : below(2) == 0 ? ipv6() : other();
    if (below(8) == 0) frame.resize(below(frame.size()));
    if (below(50) == 0) frame.resize(1519 + below(8000));
    return frame;
  }

 private:
  std::size_t below(std::size_t limit) { return random_() % limit; }

  /// Small numbers are the ones that select cases and pass for lengths.
  Frame bytes(std::size_t count) {
    Frame made(count);
    for (auto& byte : made) byte = below(3) == 0 ? below(256) : below(2) * below(7);
    return made;
  }

  Frame ipv4() {
    const std::uint8_t protocol = std::array{1, 2, 6, 17, 136}[below(5)];
    Frame data = bytes(20 + below(100));
    if (protocol == 1) put_checksum(data, 2, {});
    if (protocol == 17) {
      put16(data, 2, std::array{67, 161, 6000, 9000}[below(4)]);
      put16(data, 4, data.size());
      put16(data, 6, 0);
    }
    if (protocol == 6) {
      put16(data, 2, 7400);
      put16(data, 12, below(0x10000));
      put_checksum(data, 16,
                   {192, 168, 100, 99, 192, 168, 100, 10, 0, 6, 0, std::uint8_t(data.size())});
    }
    Frame frame = to_frame(lab::IpPacket{kToPhone, kOtherAddress, kPhoneAddress, protocol, data});
    if (below(3) == 0) {
      Frame header(frame.begin() + 14, frame.begin() + 34);
      put16(header, 2 * below(5), below(2) * 0x2000 + below(2) * 0x4500 + below(200));
      put_checksum(header, 10, {});
      std::ranges::copy(header, frame.begin() + 14);
    }
    return frame;
  }

  Frame ipv6() {
    const std::uint8_t next_header =
        std::array{0, 6, 17, 43, 44, 44, 58, 58, 58, 60, 136}[below(11)];
    Frame data = bytes(8 + below(2) * below(8) + 8 * below(12));
    base::ByteWriter out(data);
    if (next_header == 0) out.u8(kIcmp6).u8(0);
    if (next_header == 44) out.u8(kIcmp6).u8(0).be16(8 * below(12) + below(2)).be32(below(3));
    if (next_header == kIcmp6) {
      // Neighbour discovery names an address at 8, and an error quotes a destination at 32.
      const base::Bytes named = base::Bytes(kLinkLocalPair).subspan(16 * below(2), 16);
      out.u8(below(4) == 0 ? below(5) : 128 + below(10)).fill(3).be32(below(100));
      out.bytes(named).fill(8).bytes(named);
    }
    return ipv6_frame(next_header, data);
  }

  Frame other() {
    if (below(2) == 0) return bytes(1 + below(1518));
    const std::uint16_t type = std::array{0x0800, 0x0806, 0x8100, 0x86DD, 0x888E}[below(5)];
    const base::MacAddress to = std::array{kPhoneMac, kAll, kAuthenticators}[below(3)];
    return to_frame(lab::EthernetFrame{{to, kOtherMac}, type, bytes(below(200))});
  }

  std::mt19937 random_{3};
};

TEST_F(Ethernet, RuntsAndGiantsAreDroppedAndRubbishOnEitherPortDoesNoHarm) {
  lab::Telephone& phone = start_connected();
  lab.run(3s);
  // The control socket refuses a frame that no cable could carry: shorter than a header, or longer
  // than a tagged frame.
  const auto inject = [&phone](Port port, base::Bytes frame) {
    if (frame.size() >= 14 && frame.size() <= 1518) return phone.inject(port, frame);
    EXPECT_THROW(phone.inject(port, frame), std::runtime_error) << frame.size();
  };
  {
    const lab::Capture on_pc(phone.pc());
    const Frame longest = to_frame(lab::EthernetFrame{{kAll, kOtherMac}, 0x9000, Frame(1500)});
    inject(Port::lan, base::Bytes(longest).first(13));
    phone.inject(Port::lan, to_frame(lab::EthernetFrame{{kAll, kOtherMac}, 0x9000, Frame(1501)}));
    phone.inject(Port::lan, longest);
    lab.run(10ms);
    EXPECT_THAT(sent_by(kOtherMac, on_pc), ElementsAre(longest));
  }

  Rubbish rubbish;
  for (int burst = 0; burst < 100; ++burst) {
    for (int i = 0; i < 40; ++i) inject(i % 2 == 0 ? Port::lan : Port::pc, rubbish.next());
    lab.run(100ms);
  }
  EXPECT_TRUE(answers_ping(server, kPhoneAddress));
  // Stray fragments age out, so whatever the leak checker then finds is really lost.
  lab.run(65s);
  EXPECT_THAT(phone.history().resets, IsEmpty());
}

TEST_F(Ethernet, TheModelWithOnePortHasNoOther) {
  lab::Telephone& phone = start_connected({}, "orv7730m");
  EXPECT_TRUE(answers_ping(server, kPhoneAddress));
  EXPECT_THAT(phone.shell("eimLinkConfigShow 0"), HasSubstr("= 224 "));
  EXPECT_THROW(phone.set_link(Port::pc, true), std::runtime_error);
}

TEST_F(Ethernet, TheSwitchWrappersRefuseWhatIsOutOfRange) {
  lab::Telephone& phone = start_connected();
  const std::string before = phone.shell("eswitchCamDump");
  for (const char* call : {"bridgeVlanConfig 1, 100, 5, 2", "bridgeVlanConfig 1, 4095, 5, 4",
                           "bridgeVlanConfig 1, 100, 8, 0", "bridgeConfig 1, 4, 0",
                           "bridgeConfig 1, 1, 2", "bridgeConfig 0, 3, 1", "bridgeConfig 4, 1, 0",
                           "bridgeConfig 5, 1, 4", "bridgeConfig 7, 1, 0", "vlanDel 0", "vlanAdd 0",
                           "BridgeVlanFwdAllConfig 100, 7, 7", "bridgePriorityMap 3, -1, 0"}) {
    EXPECT_THAT(phone.shell(call), HasSubstr("= -1 ")) << call;
  }
  EXPECT_THAT(phone.shell("bridgeConfig 0, 1, 7"), HasSubstr("= 0 "));
  EXPECT_EQ(phone.shell("eswitchCamDump"), before);
}

}  // namespace
}  // namespace tests
