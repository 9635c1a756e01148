// The DHCP client against the lab's server, as the LAN and the display show it.
#include <random>
#include <ranges>
#include <sstream>

#include "base/hex.h"
#include "lab/dhcp_server.h"
#include "tests/support/registered.h"
#include "tests/support/trace_lines.h"

namespace tests {
namespace {

using base::Ipv4Address;
using lab::DhcpMessage;
using testing::HasSubstr;
using testing::Not;
using Type = DhcpMessage::Type;
using Heard = lab::DhcpServer::Heard;

// The address that the tests expect the lab's server to lease unless they change setup().first. In
// the hexadecimal checks below it appears as c0a86464.
constexpr Ipv4Address kLeased{192, 168, 100, 100};
constexpr Ipv4Address kRouter{192, 168, 100, 1};

// Gives lower-case digits, the form in which the tests write their expected bytes. The string gets
// its full size of two digits a byte beforehand, because to_hex writes into it in place.
std::string hex(base::Bytes bytes) {
  std::string digits(2 * bytes.size(), ' ');
  base::to_hex(bytes, digits);
  return digits;
}

// Converts to floating-point seconds, so that comparisons can use tolerances such as 0.55 s. A
// cast to whole seconds would cut the fraction off.
double seconds(lab::Time time) {
  return std::chrono::duration<double>(time).count();
}

// The fixture puts a DHCP server on the lab's host and starts telephones that ask it for a lease.
// A test shapes the server's answers through two hooks in dhcp.setup(): amend changes a reply
// before it is encoded and decides whether it is sent, and damage changes the encoded bytes. What
// the client did is then read from dhcp.heard(), from the display and from the console. Time
// passes only while the lab runs, so a hook set between two runs is in place for the next message.
class Dhcp : public WithCallServer {
 protected:
  lab::Telephone& start_asking(lab::Settings settings = {}) {
    // This hardware address comes back in many checks: in the frames as 00e0a6010203 and at the
    // call server as 00E0A6010203.
    settings.insert({{"NETWORK_MODE", "DHCP"}, {"HWA_0", "00:e0:a6:01:02:03"}});
    return start({.settings = settings});
  }

  // Returns once the display says the network is connected, so the first lease has been taken by
  // then. The expectation is not fatal: after a failure the caller still gets the telephone and
  // goes on.
  lab::Telephone& start_bound(const lab::Settings& settings = {}) {
    lab::Telephone& phone = start_asking(settings);
    EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
    return phone;
  }

  bool answers_ping(Ipv4Address address) {
    // The count before the ping is the baseline, so that replies to earlier pings are not taken
    // for an answer to this one.
    const int before = host.echo_replies();
    host.ping(address);
    return lab.run_until([&] { return host.echo_replies() > before; }, 1s);
  }

  // Runs the lab until the server hears one more message than it has heard so far, and returns a
  // copy of that message. Messages heard before the call are passed over. If none comes within the
  // limit, at() throws and so ends the test instead of reading past the end. Waits longer than 200
  // s need a limit of their own.
  Heard next_request(lab::Time limit = 200s) {
    const std::size_t count = dhcp.heard().size();
    EXPECT_TRUE(lab.run_until([&] { return dhcp.heard().size() > count; }, limit));
    return dhcp.heard().at(count);
  }

  // Replaces the hook that was there, so changes do not add up from call to call. The change is
  // captured by value because the hook runs long after this call has returned. The result true
  // lets the reply go out.
  void amend(const std::function<void(DhcpMessage&)>& change) {
    dhcp.setup().amend = [change](DhcpMessage& reply) {
      change(reply);
      return true;
    };
  }

  // The server still hears and records requests, so next_request goes on working; only the replies
  // are held back. Setting amend to nullptr ends the silence.
  void fall_silent() {
    dhcp.setup().amend = [](DhcpMessage&) { return false; };
  }

  lab::DhcpServer dhcp{host, {.routers = {kRouter}}};
};

TEST_F(Dhcp, AsksInTheStatedFormAndAppliesTheLease) {
  dhcp.setup().dns_servers = {{9, 0, 0, 1}, {9, 0, 0, 2}, {9, 0, 0, 3}, {9, 0, 0, 4}, {9, 0, 0, 5}};
  // The capture has to exist before the telephone starts, or the first discovery would be missing
  // from it.
  const lab::Capture capture(lab.lan());
  lab::Telephone& phone = start_bound();

  std::vector<std::string> options;
  for (const auto& [at, frame] : capture.frames()) {
    const auto datagram = lab::read_udp(frame);
    if (!datagram || datagram->to.port != 67) continue;
    // The size is 14 bytes of Ethernet header, 20 of IP, 8 of UDP and 300 of DHCP message. The IP
    // length 0148 in the next check is the same sum without the Ethernet header: 328.
    EXPECT_EQ(frame.size(), 342);
    EXPECT_THAT(hex(frame), testing::StartsWith("ffffffffffff00e0a60102030800"
                                                "45000148000000002011"));
    // Both messages leave from the zero address, since the client has no address of its own until
    // the acknowledgement arrives.
    EXPECT_EQ(datagram->from, (base::Endpoint{{}, 68}));
    // The options begin at byte 240, after the 236 bytes of fixed header and the four bytes of the
    // magic cookie.
    options.push_back(hex(datagram->payload.subspan(240)));
  }
  // Option 61 with length 7: the hardware type 1, then the six bytes of HWA_0.
  const std::string client = "3d070100e0a6010203";
  const std::string names =
      "0c07766f6970646576"
      "2b07564c4d5f4f5256"
      "370c010f03064243020421f92b80ff";
  // Exactly two messages are expected, a discovery (350101) and a request (350103). Each option
  // area must fill 60 bytes: the discovery has 3 + 3 + 9 + 33 bytes and 12 zeros, the request 3 +
  // 9 + 6 + 6 + 33 and 3 zeros. The request also names the offered address (32) and the chosen
  // server (36).
  EXPECT_THAT(options, testing::ElementsAre(
                           "350101740101" + client + names + std::string(24, '0'),
                           "350103" + client + "3204c0a864643604c0a86402" + names + "000000"));

  EXPECT_TRUE(answers_ping(kLeased));
  EXPECT_TRUE(phone.has_printed("[BOOTMSG] DHCPC: DHCP Client Enabled and Initialized\n"));
  const lab::Settings stored = {{"IPA", "192.168.100.100"},
                                {"SUBNET_MASK", "255.255.255.0"},
                                {"IPA_GATEWAY", "192.168.100.1"},
                                {"DNS1", "9.0.0.1"},
                                {"DNS2", "9.0.0.2"}};
  for (const auto& [key, value] : stored) EXPECT_EQ(phone.setting(key), value);
  // Five name servers were offered and four are kept, though only the first two reach the
  // settings.
  EXPECT_THAT(phone.shell("get_NumOfDnsAddr"), HasSubstr("value = 4 "));
}

// The lease's first name server becomes DNS1 and its second DNS2; one it does not name stays.
TEST_F(Dhcp, TheLeasesNameServersReplaceOnlyThoseItNames) {
  const struct {
    std::vector<Ipv4Address> servers;
    const char *first, *second;
  } cases[] = {
      {{}, "1.1.1.1", "2.2.2.2"},
      {{{9, 0, 0, 1}}, "9.0.0.1", "2.2.2.2"},
      {{{9, 0, 0, 1}, {9, 0, 0, 2}}, "9.0.0.1", "9.0.0.2"},
  };
  for (const auto& [servers, first, second] : cases) {
    dhcp.setup().dns_servers = servers;
    // Each case starts a telephone with both settings already filled, so a value that the lease
    // does not replace can be recognised afterwards.
    lab::Telephone& phone = start_bound({{"DNS1", "1.1.1.1"}, {"DNS2", "2.2.2.2"}});
    EXPECT_EQ(phone.setting("DNS1"), first) << servers.size();
    EXPECT_EQ(phone.setting("DNS2"), second) << servers.size();
    phone.switch_off();
  }
}

TEST_F(Dhcp, TakesALeaseInNatModeToo) {
  start_bound({{"NET_NAT_MODE", "TRUE"}});
  // The display only says that the client is bound; the answer to the ping shows that the leased
  // address is in use on the LAN.
  EXPECT_TRUE(answers_ping(kLeased));
}

TEST_F(Dhcp, PlugAndPlayTakesOnlyATaggedOfferAndRegistersAtItsCallServer) {
  dhcp.setup().call_server = kServerAddress;
  lab::Telephone& phone = start_asking({{"PNP_ENABLE", "TRUE"}});
  // Each flaw spoils one of the two things that plug and play looks for: the name in option 66,
  // where even a trailing blank counts as a difference, and the call server in option 128, which
  // may not be absent, empty or five bytes long.
  const std::function<void(DhcpMessage&)> flaws[] = {
      [](DhcpMessage& offer) { offer.remove(66); },
      [](DhcpMessage& offer) { offer.set_text(66, "VLM_ORV "); },
      [](DhcpMessage& offer) { offer.remove(128); },
      [](DhcpMessage& offer) { offer.set(128, {}); },
      [](DhcpMessage& offer) {
        offer.set(128, {192, 168, 100, 2, 0});
      },
  };
  for (const auto& flaw : flaws) {
    amend(flaw);
    // A discovery shows that the offer before it was turned down, since an accepted one would have
    // been followed by a request. What is heard in one pass therefore judges the flaw of the pass
    // before.
    EXPECT_EQ(next_request().message.type(), Type::discover);
  }
  dhcp.setup().amend = nullptr;
  // The last flawed offer is judged here: the client discovers once more, and this time the answer
  // is whole.
  EXPECT_EQ(next_request().message.type(), Type::discover);
  EXPECT_TRUE(lab.run_until([&] { return server.has_registered("00E0A6010203"); }, 10s));
  EXPECT_TRUE(phone.has_printed("DHCP:: Tftp server name = VLM_ORV Matched !!\n"));
  EXPECT_EQ(phone.setting("SYSTEM_IP"), "192.168.100.2");
}

TEST_F(Dhcp, IgnoresOffersThatAreNotItsOwnOrNotWhole) {
  start_asking();
  // In turn: another transaction, another client's hardware address, a message that is no reply,
  // no offered address, no message type, type 0, an acknowledgement (5) where an offer is due, and
  // no lease time. The client has to pass over each and discover again.
  const std::function<void(DhcpMessage&)> flaws[] = {
      [](DhcpMessage& offer) { ++offer.xid; },
      [](DhcpMessage& offer) { ++offer.chaddr.bytes[5]; },
      [](DhcpMessage& offer) { offer.is_reply = false; },
      [](DhcpMessage& offer) { offer.yiaddr = {}; },
      [](DhcpMessage& offer) { offer.remove(53); },
      [](DhcpMessage& offer) { offer.set(53, {0}); },
      [](DhcpMessage& offer) { offer.set(53, {5}); },
      [](DhcpMessage& offer) { offer.remove(51); },
  };
  for (const auto& flaw : flaws) {
    amend(flaw);
    EXPECT_EQ(next_request().message.type(), Type::discover);
  }
  // The lease time comes last, and the datagram ends inside it.
  amend([](DhcpMessage& offer) { offer.set_number(51, 3600); });
  // The damage hook works on the encoded message, after amend. Two bytes go: the end mark and the
  // last byte of the lease time, whose length byte still promises four.
  dhcp.setup().damage = [](auto& bytes) { bytes.resize(bytes.size() - 2); };
  EXPECT_EQ(next_request().message.type(), Type::discover);
  dhcp.setup().damage = nullptr;
  // This discovery follows from the cut offer. Its own answer is whole, so the request must come
  // within a second.
  EXPECT_EQ(next_request().message.type(), Type::discover);
  EXPECT_EQ(next_request(1s).message.type(), Type::request);
}

TEST_F(Dhcp, ReadsAnOptionOfFixedLengthAtThatLengthWhateverItsLengthByteSays) {
  dhcp.setup().lease_seconds = 80;
  dhcp.setup().damage = [](DhcpMessage::Value& bytes) {
    // Walks the options as code, length and value, up to the end mark 255. For the three codes the
    // length byte becomes 1 while four bytes of value stay. The loop then steps 2 + 1, and the
    // extra 3 makes 6, the true size of the option.
    for (std::size_t at = 240; at + 1 < bytes.size() && bytes[at] != 255; at += 2 + bytes[at + 1]) {
      const std::uint8_t code = bytes[at];
      if (code == 1 || code == 51 || code == 54) {
        bytes[at + 1] = 1;
        at += 3;  // the walk goes on past the whole value
      }
    }
  };
  lab::Telephone& phone = start_bound();
  const lab::Time asked = dhcp.heard().front().at;
  EXPECT_EQ(phone.setting("SUBNET_MASK"), "255.255.255.0");
  const Heard renewal = next_request();
  // Half of 80 s. A client that believed the length byte would read only the first byte of the
  // lease time, which is 0. That the renewal is sent to the server directly shows that its
  // identifier was read whole too.
  EXPECT_NEAR(seconds(renewal.at - asked), 40.5, 0.6);
  EXPECT_FALSE(renewal.broadcast);
}

TEST_F(Dhcp, SurvivesRandomOptions) {
  // Each query is answered by a burst of replies to it, cut anywhere and filled with noise.
  lab::IpHost rogue(lab.lan(), {192, 168, 100, 66});
  // The fixed seed makes the noise the same in every run, so a failure can be repeated.
  std::mt19937 random(1);
  lab::UdpSocket socket(rogue, 67, [&](const lab::Datagram& query) {
    for (int i = 0; i < 8; ++i) {
      // The first 240 bytes are the query's own, and the first byte is set to 2, which marks a
      // reply. Transaction, hardware address and cookie thus fit, and the noise gets as far as the
      // reading of options instead of being dropped at the header.
      lab::Frame reply(query.payload.begin(), query.payload.begin() + 240);
      reply[0] = 2;
      while (reply.size() < 900)
        reply.push_back(static_cast<std::uint8_t>(random() % (i % 2 ? 70 : 255)));
      // Cuts the reply to between 0 and 899 bytes, so it may end in the middle of an option or
      // even of the header. Values are taken modulo 70 in every other reply, which makes low
      // option codes frequent, and modulo 255 in the rest; neither yields the end mark 255.
      reply.resize(random() % reply.size());
      socket.send({Ipv4Address::broadcast(), 68}, reply);
    }
  });
  // The true server stays off during the noise, so that the client cannot bind and stop asking.
  // Afterwards the two hosts change places, and a normal lease must still come through.
  host.set_running(false);
  lab::Telephone& phone = start_asking();
  lab.run(120s);
  rogue.set_running(false);
  host.set_running(true);
  EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
}

TEST_F(Dhcp, TakesTheMaskOfTheAddressClassWhenNoneIsOffered) {
  // The mask is taken out of offer and acknowledgement alike, so the client cannot learn it from
  // either.
  amend([](DhcpMessage& reply) { reply.remove(1); });
  // Beyond the three classes, the mask covers the leading bits in which the address and the first
  // router agree, and all 32 without a router.
  const struct {
    Ipv4Address address;
    std::vector<Ipv4Address> routers;
    const char* mask;
  } classes[] = {
      {{10, 1, 2, 3}, {kRouter}, "255.0.0.0"},
      {{172, 16, 5, 9}, {kRouter}, "255.255.0.0"},
      {{192, 168, 1, 20}, {kRouter}, "255.255.255.0"},
      {{240, 1, 2, 3}, {{240, 1, 2, 1}, {240, 1, 2, 2}}, "255.255.255.252"},
      {{240, 1, 2, 3}, {{240, 1, 2, 3}}, "255.255.255.255"},
      {{224, 1, 2, 3}, {kRouter}, "192.0.0.0"},
      {{240, 1, 2, 3}, {{128, 0, 0, 1}}, "128.0.0.0"},
      {{240, 1, 2, 3}, {}, "255.255.255.255"},
  };
  for (const auto& [address, routers, mask] : classes) {
    dhcp.setup().first = address;
    dhcp.setup().routers = routers;
    lab::Telephone& phone = start_bound();
    EXPECT_EQ(phone.setting("SUBNET_MASK"), mask) << address.text().c_str();
    phone.switch_off();
  }
}

TEST_F(Dhcp, RenewsWithItsServerAtHalfTheLease) {
  dhcp.setup().lease_seconds = 80;
  lab::Telephone& phone = start_bound();
  // The first renewal is measured from the discovery and each later one from the renewal before
  // it, because every renewal starts the lease's times anew.
  lab::Time asked = dhcp.heard().front().at;
  for (int renewal = 0; renewal < 3; ++renewal) {
    const Heard heard = next_request();
    EXPECT_NEAR(seconds(heard.at - asked), 40.5, 0.6);
    EXPECT_FALSE(heard.broadcast);
    EXPECT_EQ(heard.message.ciaddr, kLeased);
    // A renewing client states its address in ciaddr. The requested address (50) and the server
    // identifier (54) belong to the request that answers an offer.
    EXPECT_FALSE(heard.message.address(50) || heard.message.address(54));
    asked = heard.at;
  }
  EXPECT_TRUE(answers_ping(kLeased));
  EXPECT_TRUE(phone.history().resets.empty());
}

// The client asks at once when it starts. Its renewal time counts from its first discovery, and a
// renewal time that the exchange has outlasted gives a wait of one second.
TEST_F(Dhcp, CountsTheRenewalFromItsFirstDiscoveryAndWaitsAtLeastASecond) {
  for (const std::uint32_t renewal : {10U, 2U}) {
    SCOPED_TRACE(renewal);
    // The server outlives the telephones of both passes, so what it heard from the first must go
    // before the indexes below are used.
    dhcp.heard().clear();
    int offers = 0;
    dhcp.setup().amend = [&](DhcpMessage& reply) {
      reply.set_number(58, renewal);
      // The counter moves only for offers, since the test of the type comes first. The first offer
      // finds it at 0 and is held back; later offers and all acknowledgements go out.
      return reply.type() != Type::offer || offers++ > 0;  // The first offer is lost.
    };
    lab::Telephone& phone = start_asking();
    ASSERT_TRUE(comes_to_print(phone, "[BOOTMSG] DHCPC: Activated"));
    ASSERT_TRUE(lab.run_until([&] { return !dhcp.heard().empty(); }, 100ms));
    const Heard first = dhcp.heard().front();
    ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
    const std::vector<Heard> heard = dhcp.heard();
    // The discovery whose offer was lost, the discovery repeated, and the request.
    ASSERT_EQ(heard.size(), 3U);
    EXPECT_GE(seconds(heard[1].at - first.at), 3);  // the discovery again
    const double renewed = seconds(next_request(20s).at - first.at);
    // With 10 s the renewal still falls 10 s after the first discovery, although the repeat used
    // up at least 3 of them. With 2 s that moment is past when the acknowledgement comes, so the
    // wait is one second from the request.
    if (renewal == 10) {
      EXPECT_NEAR(renewed, 10.5, 0.55);
    } else {
      EXPECT_NEAR(renewed - seconds(heard[2].at - first.at), 1, 0.1);
    }
    phone.switch_off();
  }
}

// A renewal to a server that cannot be reached is not sent: each failure waits out its back-off of
// 4, 8, 16 and 32 s (less 0 or 1), and after the last the client rebinds by broadcast. A start
// message cuts such a wait short, and the client starts over.
TEST_F(Dhcp, ARenewalThatCannotBeSentWaitsOutEachBackOffAndThenRebinds) {
  dhcp.setup().lease_seconds = 80;
  dhcp.setup().routers = {};
  amend([](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.set_addresses(54, {{10, 9, 9, 9}});  // no route there
  });
  lab::Telephone& phone = start_bound();
  const lab::Time asked = dhcp.heard().front().at;
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy DHCPC 0")");
  phone.history().console.clear();
  // Failed renewals put nothing on the LAN, so the first message to be heard is already the
  // rebinding.
  const Heard rebinding = next_request(110s);
  EXPECT_TRUE(rebinding.broadcast);
  EXPECT_EQ(rebinding.message.ciaddr, kLeased);
  // 40 s to the renewal and 4 + 8 + 16 + 32 s of back-off make 100 s. Each of the four waits may
  // be up to a second shorter, so the time lies between 96 and 100 s.
  EXPECT_NEAR(seconds(rebinding.at - asked), 98, 2.1);
  std::size_t failures = 0;
  for (std::size_t at = 0;
       (at = phone.console().find(" : DHCPC: Send (renewing) FAILED\r\n", at)) != std::string::npos;
       ++at) {
    ++failures;
  }
  EXPECT_EQ(failures, 4U);
  EXPECT_TRUE(comes_to_print(phone, "DHCPC: Bound - renew in", 1s));
  EXPECT_FALSE(phone.has_printed("DHCPC: Unable to find the interface")) << "broadcast as a frame";

  phone.history().console.clear();
  // The rebinding was acknowledged with the same unreachable server, so the next renewal fails as
  // well and begins a back-off for the start message to interrupt.
  ASSERT_TRUE(comes_to_print(phone, "DHCPC: Send (renewing) FAILED", 50s));
  const std::size_t heard = dhcp.heard().size();
  phone.shell("dhcpc_start");
  EXPECT_TRUE(comes_to_print(
      phone, "DHCPC: Renewing sendto FAILED timeout interrupted - going to idle state", 1s));
  ASSERT_TRUE(lab.run_until([&] { return dhcp.heard().size() > heard; }, 1s));
  EXPECT_EQ(dhcp.heard()[heard].message.type(), Type::discover);
}

TEST_F(Dhcp, RebindsWithAnotherServerWhenItsOwnIsGone) {
  dhcp.setup().lease_seconds = 80;
  lab::Telephone& phone = start_bound();
  const lab::Time asked = dhcp.heard().front().at;
  fall_silent();
  lab::IpHost other_host(lab.lan(), {192, 168, 100, 3});
  lab::DhcpServer other(other_host, {.lease_seconds = 20});

  // Renewals at 40 s and after some 4, 8 and 16 more; the last one's wait outlasts the 70th second.
  ASSERT_TRUE(lab.run_until([&] { return other.leases_granted() == 2; }, 120s));
  // Only messages sent directly to the silent server are counted. They go out at about 40, 44, 52
  // and 68 s; the wait of 32 s after the last ends near 100 s, which is when the broadcast
  // follows.
  EXPECT_EQ(std::ranges::count(dhcp.heard(), false, &Heard::broadcast), 4);
  EXPECT_NEAR(seconds(other.heard()[0].at - asked), 98.5, 2.6);
  EXPECT_TRUE(other.heard()[0].broadcast);
  EXPECT_EQ(other.heard()[0].message.ciaddr, kLeased);
  // After the rebinding the client belongs to the server that answered, and renews with it
  // directly.
  EXPECT_FALSE(other.heard()[1].broadcast);
  EXPECT_TRUE(phone.history().resets.empty());
}

TEST_F(Dhcp, ARefusedRenewalEndsInANewAddressAndAReboot) {
  dhcp.setup().lease_seconds = 40;
  lab::Telephone& phone = start_bound();
  // Moving the start of the server's range makes it refuse the address the telephone holds when
  // the renewal comes.
  dhcp.setup().first = {192, 168, 100, 200};
  const lab::Time refused = next_request().at;
  // A few seconds' pause after the refusal, then the new lease, and 3 s of notice.
  ASSERT_TRUE(comes_to_show(phone, "IP Changed", 5s));
  // Lets the 3 s of notice run out, so that the reboot has taken place before it is counted.
  lab.run(4s);
  ASSERT_EQ(phone.history().resets.size(), 1);
  // The pause of 4 s after the refusal and the 3 s of notice together make 7 s.
  EXPECT_NEAR(seconds(phone.history().resets[0].at - refused), 7, 0.2);
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_TRUE(answers_ping({192, 168, 100, 200}));
}

TEST_F(Dhcp, ARefusedRequestStartsOverAfterAPauseWithNoReboot) {
  // Type 6 turns each acknowledgement into a refusal, while offers stay as they are. The client
  // thus gets as far as its request in every round.
  amend([](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.set(53, {6});
  });
  lab::Telephone& phone = start_asking();
  lab.run(60s);
  // Each refusal is followed by a few seconds' quiet, not by a storm of new discoveries.
  const std::vector<Heard>& heard = dhcp.heard();
  ASSERT_GE(heard.size(), 4);
  // A round is one discovery, one request and a pause of 4 s. At most about 15 rounds fit into the
  // 60 s, which makes 30 messages.
  EXPECT_LE(heard.size(), 30);
  for (std::size_t i = 1; i < heard.size(); ++i) {
    const bool after_refusal = heard[i - 1].message.type() == Type::request;
    EXPECT_EQ(heard[i].message.type(), after_refusal ? Type::discover : Type::request);
    if (after_refusal) {
      EXPECT_NEAR(seconds(heard[i].at - heard[i - 1].at), 4, 0.1);
    }
  }
  dhcp.setup().amend = nullptr;
  EXPECT_EQ(next_request(5s).message.type(), Type::discover);
  EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_TRUE(phone.history().resets.empty());
}

// A start that cuts the pause after a refusal short stops the pause's timer: the lease that
// follows, however long the client then asks for it, is renewed at half its time and not at once.
TEST_F(Dhcp, AStartThatCutsThePauseAfterARefusalShortLeavesNoTimerRunning) {
  dhcp.setup().lease_seconds = 80;
  amend([](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.set(53, {6});
  });
  lab::Telephone& phone = start_asking();
  while (next_request().message.type() != Type::request) ASSERT_LT(lab.now(), 60s);
  // One second into the pause of 4 s, so that the start below arrives while the pause's timer is
  // still running.
  lab.run(1s);
  // The silence keeps the client asking for 20 s, well past the moment at which the interrupted
  // pause would have ended. A timer left running would go off in that time.
  fall_silent();
  phone.shell("dhcpc_start");
  lab.run(20s);
  dhcp.setup().amend = nullptr;
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT", 30s));
  // The lease's times count from the discovery that led to it.
  const auto discovery = std::ranges::find(dhcp.heard() | std::views::reverse, Type::discover,
                                           [](const Heard& each) { return each.message.type(); });
  ASSERT_NE(discovery, dhcp.heard().rend());
  // The time is copied out first, because next_request lets the list of messages grow, which can
  // invalidate the iterator.
  const lab::Time discovered = discovery->at;
  EXPECT_NEAR(seconds(next_request().at - discovered), 40.5, 0.6);
}

TEST_F(Dhcp, AnAckOfNoAddressIsKeptUntilItsRebindingTime) {
  dhcp.setup().lease_seconds = 600;
  amend([](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.yiaddr = {};
  });
  lab::Telephone& phone = start_asking();
  lab.run(1800s);
  // Bound to no address, it cannot renew from it, and asks again only at its rebinding time.
  const std::vector<Heard>& heard = dhcp.heard();
  ASSERT_GE(heard.size(), 3);
  EXPECT_EQ(heard[1].message.type(), Type::request);
  // Seven eighths of 600 s is 525 s. A renewal at half the lease would have been heard after 300
  // s.
  EXPECT_GE(seconds(heard[2].at - heard[0].at), 525);
  EXPECT_LE(heard.size(), 12);
  EXPECT_EQ(phone.setting("IPA"), "0.0.0.0");
  EXPECT_TRUE(phone.history().resets.empty());
}

TEST_F(Dhcp, AnExpiredLeaseIsGivenUpAndTheNextOneReboots) {
  dhcp.setup().lease_seconds = 24;
  lab::Telephone& phone = start_bound();
  const lab::Time asked = dhcp.heard().front().at;
  fall_silent();
  while (next_request().message.type() != Type::discover) ASSERT_LT(lab.now(), 100s);
  // Of the 24 s lease, renewal falls due at 12 s and rebinding at 21 s. A discovery may come only
  // when the whole lease has run out, and by then the address must be gone, as the next two checks
  // show.
  EXPECT_GE(lab.now() - asked, 24s);
  EXPECT_FALSE(answers_ping(kLeased));
  EXPECT_EQ(phone.setting("IPA"), "0.0.0.0");

  dhcp.setup().amend = nullptr;
  // The telephone counts any lease after a lost one as a change, although the server's range has
  // not been moved.
  EXPECT_TRUE(comes_to_show(phone, "IP Changed"));
}

TEST_F(Dhcp, KeepsAskingAndAFirstLeaseAfterNinetySecondsCompletesTheStart) {
  fall_silent();
  lab::Telephone& phone = start_asking();
  lab.run(90s);
  EXPECT_THAT(phone.lcd(), testing::ElementsAre("DHCP Error", "check network"));
  const std::vector<Heard>& heard = dhcp.heard();
  ASSERT_GT(heard.size(), 12);
  // The messages come in pairs: a discovery, its repeat with the same transaction number after 3
  // to 4 s, then a discovery with a new number after 7 to 8 s. An odd index is therefore a repeat.
  for (std::size_t i = 1; i < heard.size(); ++i) {
    const bool is_repeat = i % 2 == 1;
    EXPECT_NEAR(seconds(heard[i].at - heard[i - 1].at), is_repeat ? 3.5 : 7.5, 0.55);
    EXPECT_EQ(heard[i].message.xid == heard[i - 1].message.xid, is_repeat);
  }
  dhcp.setup().amend = nullptr;
  EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT", 10s));
  EXPECT_TRUE(answers_ping(kLeased));
  // No address was held before, so the late lease completes the start without the reboot that a
  // lease after a lost one brings.
  EXPECT_TRUE(phone.history().resets.empty());
}

TEST_F(Dhcp, TimesBeyondTheTickCounterNeverWrapToAShortWait) {
  // At 500 ticks a second, 8589935 s is 204 ticks more than 32 bits hold.
  for (const std::uint32_t lease : {0xFFFFFFFFU, 2 * 8589935U}) {
    dhcp.setup().lease_seconds = lease;
    lab::Telephone& phone = start_bound();
    dhcp.heard().clear();
    lab.run(60s);
    EXPECT_TRUE(dhcp.heard().empty());
    phone.switch_off();
  }
}

TEST_F(Dhcp, AWaitOfSeveralPiecesEndsOnTime) {
  amend([](DhcpMessage& reply) {
    // The endless lease leaves the renewal time of 700 s as the next moment at which anything is
    // due.
    reply.set_number(51, 0xFFFFFFFF);
    reply.set_number(58, 700);
  });
  start_bound();
  const lab::Time asked = dhcp.heard().front().at;
  // The limit of 800 s is needed because next_request otherwise gives up after 200 s.
  EXPECT_NEAR(seconds(next_request(800s).at - asked), 700.5, 0.6);
}

// Routines that a developer calls from the shell: nothing in the telephone calls them.
TEST_F(Dhcp, TheShellReadsTheStateAndRebindingTimeAndStartsTheClientOver) {
  const std::pair<std::optional<std::uint32_t>, std::string> rebinding[] = {
      {std::nullopt, "value = 3150 "},  // seven eighths of the hour's lease
      {2000, "value = 2000 "},
  };
  lab::Telephone* bound = nullptr;
  for (const auto& [offered, value] : rebinding) {
    // Switches off the telephone of the pass before at the start of the next one, so the last one
    // stays on and serves the rest of the test.
    if (bound != nullptr) bound->switch_off();
    amend([offered](DhcpMessage& reply) {
      // With both times removed, the client must work the rebinding time out itself: 3600 s times
      // seven eighths is 3150 s. In the second pass the offered 2000 s takes its place.
      reply.remove(58);
      reply.remove(59);
      if (offered) reply.set_number(59, *offered);
    });
    bound = &start_bound();
    EXPECT_THAT(bound->shell("gw_dhcpGetRebindTime"), HasSubstr(value));
    EXPECT_THAT(bound->shell("get_current_dhcp_status"), HasSubstr("value = 4 ")) << "bound";
  }
  lab::Telephone& phone = *bound;

  // A reset is read and the wait goes on; a start ends it with a new discovery.
  const std::size_t heard = dhcp.heard().size();
  // The value 1 says that the queue took the message; it says nothing of what the client does with
  // it.
  EXPECT_EQ(phone.shell("dhcpc_reset"), "value = 1 = 0x1\n");
  lab.run(10s);
  EXPECT_EQ(dhcp.heard().size(), heard);
  EXPECT_THAT(phone.shell("get_current_dhcp_status"), HasSubstr("value = 4 "));
  const std::string started = phone.shell("dhcpc_start");
  EXPECT_THAT(started, HasSubstr("[BOOTMSG] DHCPC: Activated\n"));
  EXPECT_THAT(started, HasSubstr("value = 1 = 0x1\n"));
  lab.run(1s);
  ASSERT_GT(dhcp.heard().size(), heard);
  EXPECT_TRUE(dhcp.heard()[heard].broadcast);
  EXPECT_EQ(dhcp.heard()[heard].message.type(), Type::discover);
  EXPECT_TRUE(comes_to_show(phone, "IP Changed", 5s)) << "the lease that follows is a new one";
}

// A socket that cannot be opened stops the client for good: it never asks again.
TEST_F(Dhcp, WithoutASocketTheClientStopsForGood) {
  lab::Telephone& phone = start_bound();
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy DHCPC 0")");
  phone.history().console.clear();
  const std::size_t heard = dhcp.heard().size();
  // Establishes that the client's task is listed now, so that its absence from the list at the end
  // means something.
  EXPECT_THAT(phone.shell("i"), HasSubstr("tMVX_DHCT "));
  phone.shell("socketRefuse 1");
  phone.shell("dhcpc_start");
  lab.run(1s);
  std::string traced;
  for (const std::string& line : trace_lines(phone.console())) traced += line + "\n";
  EXPECT_THAT(traced, HasSubstr("DHCPC: socket (openSendSocket) FAILED\n"
                                "DHCPC: SOCKET ERROR - REINIT TASK\n"));
  EXPECT_TRUE(phone.has_printed("[DHCPC] openSendSocket() (FATAL) error !!!\n"));
  // The long wait and the second start message show that neither time nor a message from the shell
  // brings the client back.
  lab.run(200s);
  phone.shell("dhcpc_start");
  lab.run(10s);
  EXPECT_EQ(dhcp.heard().size(), heard);
  EXPECT_THAT(phone.shell("i"), Not(HasSubstr("DHCT")));
}

// Each state says what it sends, what it receives and why it starts over, in the client's trace.
TEST_F(Dhcp, TracesEachStepOfEachExchangeAndWhyItStartsOver) {
  // The lines expected from a whole offer of the lab's server, as far as the request that follows
  // it. Only the lease time differs between the cases.
  const auto offer = [](std::uint32_t lease) {
    return std::vector<std::string>{"Received DHCP-OFFER",
                                    "Setting (*) GW Leased time : " + std::to_string(lease),
                                    "Offered (*) GW IP address to: 192.168.100.100",
                                    "Missing TFTP IP address",
                                    "Missing TFTP Boot file name",
                                    "Missing UTC Time Offset",
                                    "Setting (*) GW Gateway address to: 192.168.100.1",
                                    "Setting (*) GW Subnet mask to: 255.255.255.0",
                                    "Missing TOD server address",
                                    "Missing DNS IP address",
                                    "Sending DHCP-REQUEST"};
  };
  const auto extended = [](const std::string& how) {
    // The lab's server names no TFTP server, boot file, time offset or time server.
    return std::vector<std::string>{"Setting info : RenewTime = 40 , RebindTime = 70",
                                    how + ": Another TFTP server IP address",
                                    how + ": Missing TFTP Boot file name",
                                    how + ": Missing UTC Time Offset",
                                    how + ": Missing TOD server address",
                                    "Bound - renew in 40 seconds, rebind in 70 seconds"};
  };
  const auto join = [](std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  // The lines for a lease of 80 s whose renewals get no answer. 30 s lie between renewal at 40 and
  // rebinding at 70 s, and 10 s between rebinding and the end. The four sends go out at about 40,
  // 44, 52 and 68 s.
  const std::vector<std::string> renewals = {"Renewing. Rebinding timeout is 30",
                                             "Send (renewing)",
                                             "Send (renewing)",
                                             "Send (renewing)",
                                             "Send (renewing)",
                                             "RENEWING: renew timer expired, Start REBINDING",
                                             "REBINDING timeout 10",
                                             "Send (rebinding)"};
  const std::string refusal = "Illegal DHCP msg(msgType: 6) from 192.168.100.2";
  const auto refuse = [](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.set(53, {6});
  };
  int answered = 0;
  // The first four renewals go unanswered.
  const auto answer_the_fifth = [&answered](DhcpMessage&) { return ++answered > 4; };
  // The fifth message after the counter's reset is the rebinding. The four renewals before it are
  // changed as well, but those replies are never sent.
  const auto refuse_the_fifth = [&answered](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.set(53, {6});
    return ++answered > 4;
  };
  int offers = 0;
  int acks = 0;
  // Each offer and acknowledgement lacks what the one before had.
  const auto lacking = [&offers, &acks](DhcpMessage& reply) {
    if (reply.type() == Type::offer && ++offers == 1) reply.remove(51);
    if (reply.type() == Type::offer && offers == 2) reply.yiaddr = {};
    if (reply.type() == Type::ack && ++acks == 1) reply.remove(54);
    if (reply.type() == Type::ack && acks == 2) {
      reply.yiaddr = {};
      reply.file = "boot.cfg";
      reply.set(56, {'h', 'e', 'l', 'l', 'o'});
    }
    return true;
  };
  // A null server leaves the replies as they are. With started set, the shell starts the client
  // over; otherwise the test waits for the lease's own timers. For 24 s these give 9 s from
  // renewal at 12 to rebinding at 21, and 3 s to the end. An unanswered request is sent ten times,
  // hence nine lines of sending again.
  const struct {
    const char* name;
    std::uint32_t lease;
    std::function<bool(DhcpMessage&)> server;
    bool started;
    lab::Time run;
    std::vector<std::string> traced;
  } cases[] = {
      {"renewal", 80, nullptr, false, 45s,
       join({"Renewing. Rebinding timeout is 30", "Send (renewing)"}, extended("Renew"))},
      {"refused renewal",
       80,
       [&](DhcpMessage& reply) {
         refuse(reply);
         return true;
       },
       false,
       41s,
       {"Renewing. Rebinding timeout is 30", "Send (renewing)", refusal,
        "RENEWING: got DHCPNAK. Fall back to IDLE", "Going INIT_STATE"}},
      {"rebinding", 80, answer_the_fifth, false, 110s, join(renewals, extended("Rebind"))},
      {"refused rebinding", 80, refuse_the_fifth, false, 110s,
       join(renewals, {refusal, "REBINDING: got DHCPNAK. Fall back to IDLE", "Going INIT_STATE"})},
      {"expired lease",
       24,
       [](DhcpMessage&) { return false; },
       false,
       40s,
       {"Renewing. Rebinding timeout is 9", "Send (renewing)", "Send (renewing)",
        "RENEWING: renew timer expired, Start REBINDING", "REBINDING timeout 3", "Send (rebinding)",
        "REBINDING, Was Reset or Lease time expired. Retry DISCOVER", "Going INIT_STATE",
        "Sending DHCP-DISCOVER", "Sending AGAIN", "(DISCOVER) waitChkReXmitMsg FAILED",
        "Going INIT_STATE"}},
      {"start", 3600, nullptr, true, 2s,
       join(join({"Going INIT_STATE", "Sending DHCP-DISCOVER"}, offer(3600)),
            {"Setting info : RenewTime = 1800 , RebindTime = 3150", "Received DHCP-REQ-ACK",
             "Setting GW IP address to: 192.168.100.100"})},
      {"refused request", 3600,
       [&](DhcpMessage& reply) {
         refuse(reply);
         return true;
       },
       true, 2s,
       join(join({"Going INIT_STATE", "Sending DHCP-DISCOVER"}, offer(3600)),
            {refusal, "DHCP-REQUEST-NAK received. Move to IDLE state", "Going INIT_STATE"})},
      {"unanswered request", 3600, [](DhcpMessage& reply) { return reply.type() != Type::ack; },
       true, 250s,
       join(join(join({"Going INIT_STATE", "Sending DHCP-DISCOVER"}, offer(3600)),
                 std::vector<std::string>(9, "Sending AGAIN")),
            {"No response to DHCP-REQUEST message. Move to IDLE state", "Going INIT_STATE"})},
      {"replies that are not whole", 3600, lacking, true, 30s,
       join(
           join({"Going INIT_STATE", "Sending DHCP-DISCOVER",
                 "No leasetime (msgType: 2) (parseDhcpMsg)", "Sending AGAIN", "Received DHCP-OFFER",
                 "Setting (*) GW Leased time : 3600", "Missing GW IP address", "Sending AGAIN"},
                offer(3600)),
           {"No server IP address (msgType: 5) (parseDhcpMsg)", "Sending AGAIN",
            "msg from the DHCP server: hello",
            "Setting info : RenewTime = 1800 , RebindTime = 3150", "Received DHCP-REQ-ACK",
            "Setting GW IP address to: 0.0.0.0", "ACK Setting (*) GW TFTP Boot file: boot.cfg"})},
      {"acknowledgement of no address", 3600,
       [](DhcpMessage& reply) {
         if (reply.type() == Type::ack) reply.yiaddr = {};
         return true;
       },
       true, 2s,
       join(join({"Going INIT_STATE", "Sending DHCP-DISCOVER"}, offer(3600)),
            {"Setting info : RenewTime = 1800 , RebindTime = 3150", "Received DHCP-REQ-ACK",
             "Setting GW IP address to: 0.0.0.0", "ACK Missing TFTP Boot file name "})},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    offers = 0;
    acks = 0;
    dhcp.setup().lease_seconds = each.lease;
    dhcp.setup().amend = nullptr;
    lab::Telephone& phone = start_bound();
    phone.shell("appconfig_restore_defaults");  // It switches the trace on.
    phone.shell(R"(dbgcmd "spy DHCPC 0")");
    phone.history().console.clear();
    // Reset only after the telephone is bound, so that the replies of the first lease do not count
    // among the four that go unanswered.
    answered = 0;
    dhcp.setup().amend = each.server;
    if (each.started) phone.shell("dhcpc_start");
    lab.run(each.run);
    // Console lines of the client's own, such as the reboot's, come between them.
    std::istringstream console(phone.console());
    std::vector<std::string> traced;
    for (std::string line; std::getline(console, line);) {
      const std::size_t at = line.find(" : DHCPC: ");
      // The prefix is 10 characters long. The length leaves out one more for the carriage return
      // that getline keeps at the end of the line.
      if (at != std::string::npos) traced.push_back(line.substr(at + 10, line.size() - at - 11));
    }
    // Only the beginning is compared, as the client may trace more before the run ends. Taking the
    // smaller size keeps a trace that is too short from being filled up with empty lines.
    traced.resize(std::min(traced.size(), each.traced.size()));
    EXPECT_EQ(traced, each.traced);
    // Each start over withdraws the address.
    const bool started_over = std::ranges::count(traced, "Going INIT_STATE") > 0;
    EXPECT_EQ(phone.console().find("DHCP: reset_current_ip...\n") != std::string::npos,
              started_over);
    phone.switch_off();
  }
}

// The client reads its queue only while it waits for a timer or a start: while it asks for a lease,
// the queue takes 80 messages, and refuses the next.
TEST_F(Dhcp, ItsQueueHoldsEightyMessagesWhileTheClientAsks) {
  // Withholding the acknowledgement keeps the client repeating its request, and meanwhile it takes
  // nothing from its queue.
  dhcp.setup().amend = [](DhcpMessage& reply) { return reply.type() != Type::ack; };
  lab::Telephone& phone = start_asking();
  while (next_request().message.type() != Type::request) ASSERT_LT(lab.now(), 60s);
  for (int message = 1; message <= 80; ++message) {
    // The value 1 means that the message was queued. The two calls after the loop return 0, as a
    // start message finds no more room than a reset does.
    ASSERT_EQ(phone.shell("dhcpc_reset"), "value = 1 = 0x1\n") << message;
  }
  EXPECT_THAT(phone.shell("dhcpc_reset"), HasSubstr("value = 0 = 0x0\n"));
  EXPECT_THAT(phone.shell("dhcpc_start"), HasSubstr("value = 0 = 0x0\n"));
}

// The default route goes through the first leased router that the stack takes, else through the
// first host of the gateway's network.
TEST_F(Dhcp, TheShellAddsTheDefaultRouteThroughTheFirstRouterThatCanBeReached) {
  struct Case {
    std::vector<Ipv4Address> routers;
    std::vector<std::string> traced;
    std::string value;
  };
  const std::string added = "DHCPC: Added router ";
  const std::string refused = "DHCPC: Unable to Add router ";
  const std::string to = " for destination 0.0.0.0.\r\n";
  const Case cases[] = {
      {{{10, 9, 9, 9}, kRouter, {192, 168, 100, 2}},
       {refused + "10.9.9.9" + to, added + "192.168.100.1" + to},
       "value = 0 = 0x0\n"},
      {{{192, 168, 100, 255}},
       {refused + "192.168.100.255" + to, added + "192.168.100.1" + to},
       "value = 0 = 0x0\n"},
      {{{10, 9, 9, 9}}, {refused + "10.9.9.9" + to, refused + "10.9.9.1" + to}, "value = -1 "},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.routers.front().text().c_str());
    dhcp.setup().routers = each.routers;
    lab::Telephone& phone = start_bound();
    phone.shell("appconfig_restore_defaults");  // It switches the trace on.
    phone.shell(R"(dbgcmd "spy DHCPC 0")");
    phone.history().console.clear();
    EXPECT_THAT(phone.shell("DHCP_set_Ethernet_route"), HasSubstr(each.value));
    // Gives the lab a moment in which the trace lines can reach the console.
    lab.run(20ms);
    std::string traced;
    // Collects each line from its prefix on, without the time in front of it, so that the text can
    // be compared as a whole.
    for (std::size_t at = 0; (at = phone.console().find("DHCPC: ", at)) != std::string::npos;) {
      const std::size_t end = phone.console().find('\n', at) + 1;
      traced += phone.console().substr(at, end - at);
      at = end;
    }
    std::string expected;
    for (const std::string& line : each.traced) expected += line;
    EXPECT_EQ(traced, expected);
    phone.switch_off();
  }
}

// The routine that undoes the lease's routes takes the default route away, whichever router it runs
// through, and forgets the neighbours: the next answer to one waits for its address again.
TEST_F(Dhcp, TheShellTakesTheDefaultRouteAwayAndForgetsTheNeighbours) {
  // An address outside the leased network, so an answer to it has to go through the default route.
  constexpr Ipv4Address kStranger{10, 1, 1, 1};
  lab::IpHost stranger(lab.lan(), kStranger);
  // A station with the router's address has to be there, or nothing would answer when the
  // telephone asks for the router's hardware address.
  const lab::IpHost router_station(lab.lan(), kRouter);
  lab::Capture capture(lab.lan());
  // Looks only at frames captured since the given count. The count is a number and not an iterator
  // because the capture goes on growing between the two moments.
  const auto sent_after = [&](std::size_t before, const auto& wanted) {
    return std::any_of(capture.frames().begin() + static_cast<std::ptrdiff_t>(before),
                       capture.frames().end(),
                       [&](const auto& seen) { return wanted(seen.bytes); });
  };
  const auto answers_stranger = [&] {
    const std::size_t before = capture.frames().size();
    stranger.ping(kLeased);
    lab.run(1s);
    // It is enough that the answer appears on the LAN, addressed to the stranger. Whether the
    // router's station passes it on does not matter here.
    return sent_after(before, [&](base::Bytes frame) {
      const auto packet = lab::read_ip(frame);
      return packet && packet->from == kLeased && packet->to == kStranger;
    });
  };
  // Pings from the host and reports whether the telephone had to ask for the host's hardware
  // address in order to answer. A neighbour it still remembers needs no such request.
  const auto asks_for_host = [&] {
    const std::size_t before = capture.frames().size();
    EXPECT_TRUE(answers_ping(kLeased));
    return sent_after(before, [&](base::Bytes frame) {
      const auto arp = lab::read_arp(frame);
      return arp && arp->operation == lab::Arp::Operation::request && arp->sender == kLeased &&
             arp->target == kServerAddress;
    });
  };
  // The second router cannot be one, and the shell adds the route through the network's first host.
  for (const Ipv4Address router : {kRouter, Ipv4Address{192, 168, 100, 255}}) {
    SCOPED_TRACE(router.text().c_str());
    dhcp.setup().routers = {router};
    lab::Telephone& phone = start_bound();
    if (router != kRouter) phone.shell("DHCP_set_Ethernet_route");
    EXPECT_TRUE(answers_stranger());
    EXPECT_TRUE(answers_ping(kLeased));
    // The ping just before has made the host a known neighbour. This is the baseline for the
    // opposite result after the routes are reset.
    EXPECT_FALSE(asks_for_host());
    phone.shell("DHCP_reset_Ethernet_route");
    EXPECT_FALSE(answers_stranger());
    EXPECT_TRUE(asks_for_host());
    phone.switch_off();
  }
}

TEST_F(Dhcp, IgnoresAnAcknowledgementThatDoesNotNameItsServer) {
  amend([](DhcpMessage& reply) {
    if (reply.type() == Type::ack) reply.remove(54);
  });
  lab::Telephone& phone = start_asking();
  // Each request goes unanswered, so the client asks its ten times and then starts over.
  EXPECT_EQ(next_request().message.type(), Type::discover);
  // Counts requests until another type of message arrives; the discovery that ends the loop is the
  // client starting over.
  int requests = 0;
  while (next_request().message.type() == Type::request) ++requests;
  EXPECT_EQ(requests, 10);
  EXPECT_FALSE(phone.has_shown("NETWORK CONNECT"));
  amend([](DhcpMessage&) {});
  EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
}

// Each option whose length RFC 2132 fixes is stepped over by that length, whatever its length byte
// says: here the byte says 0, and what follows would end the options if it were read as a code.
TEST_F(Dhcp, StepsOverEachOptionOfFixedLengthByThatLength) {
  const std::pair<std::uint8_t, std::size_t> fixed[] = {
      {2, 4},  {13, 2}, {19, 1}, {20, 1}, {22, 2}, {23, 1}, {24, 4}, {26, 2}, {27, 1},
      {28, 4}, {29, 1}, {30, 1}, {31, 1}, {32, 4}, {34, 1}, {35, 4}, {36, 1}, {37, 1},
      {38, 4}, {39, 1}, {46, 1}, {50, 4}, {52, 1}, {57, 2}, {58, 4}, {59, 4},
  };
  for (const auto& [code, length] : fixed) {
    dhcp.setup().damage = [code, length](DhcpMessage::Value& bytes) {
      std::vector<std::uint8_t> option = {code, 0};
      // The code and the length byte 0 stay, and only the value is filled with 0xFF. A client that
      // stepped by the length byte would read the first 0xFF as the end of the options and find
      // neither type nor lease time.
      option.resize(2 + length, 0xFF);
      // Inserted at byte 240, ahead of the genuine options, so that all of them depend on the
      // right step.
      bytes.insert(bytes.begin() + 240, option.begin(), option.end());
    };
    lab::Telephone& phone = start_asking();
    EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT", 20s)) << int{code};
    phone.switch_off();
  }
}

// The options are walked while the position is below byte 748 of the message: here the message
// type alone comes after a run of pad bytes, beginning at byte 747 or at byte 748.
TEST_F(Dhcp, ReadsNoOptionThatBeginsAtByte748OrLater) {
  for (const std::size_t type_at : {747U, 748U}) {
    dhcp.setup().damage = [type_at](DhcpMessage::Value& bytes) {
      std::uint8_t type = 0;
      for (std::size_t at = 240; at + 1 < bytes.size() && bytes[at] != 255;
           at += 2 + bytes[at + 1]) {
        if (bytes[at] != 53) continue;
        type = bytes[at + 2];
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 3, 0);
      }
      bytes.resize(std::ranges::find(bytes.begin() + 240, bytes.end(), 255) - bytes.begin());
      // The added zeros are pad options of a single byte each, so a walk over them arrives exactly
      // at type_at.
      bytes.resize(type_at, 0);
      bytes.insert(bytes.end(), {53, 1, type, 255});
    };
    lab::Telephone& phone = start_asking();
    // At byte 747 the type is still read and the lease goes through. At byte 748 the message has
    // no type for the client, which ignores it and never connects.
    EXPECT_EQ(comes_to_show(phone, "NETWORK CONNECT", 20s), type_at == 747) << type_at;
    phone.switch_off();
  }
}

// Tracing is silent at every start, so the client is started over from the shell once it is on: it
// reads the new offer, and reboots for the lease that follows.
TEST_F(Dhcp, TracesWhatItReadsFromAnOfferOrFindsMissing) {
  // Changes offers only, so the acknowledgement stays whole and the lease goes through even when
  // the offer lacks nearly everything.
  const auto amend_offers = [this](std::function<void(DhcpMessage&)> change) {
    amend([change](DhcpMessage& reply) {
      if (reply.type() == Type::offer) change(reply);
    });
  };
  const struct {
    std::function<void(DhcpMessage&)> change;
    std::vector<std::string> traced;
    const char* printed;
  } cases[] = {
      {[](DhcpMessage& offer) {
         offer.siaddr = {192, 168, 100, 7};
         offer.file = "boot.cfg";
         offer.set_number(2, 3600);
         offer.set_addresses(3, {kRouter, {192, 168, 100, 9}});
         offer.set_addresses(4, {{10, 0, 0, 4}, {10, 0, 0, 5}});
         offer.set_addresses(6, {{10, 0, 0, 6}, {10, 0, 0, 7}});
         offer.set_addresses(128, {{192, 168, 100, 2}});
       },
       {"Received DHCP-OFFER", "Setting (*) GW Leased time : 3600",
        "Offered (*) GW IP address to: 192.168.100.100",
        "Setting (*) GW TFTP Server address to: 192.168.100.7",
        "Setting (*) GW TFTP Boot file: boot.cfg", "Setting (*) GW UTC Time Offset : 3600",
        "Setting (*) GW Gateway address to: 192.168.100.1",
        "Setting (*) GW Gateway address to: 192.168.100.9",
        "Setting (*) GW Subnet mask to: 255.255.255.0",
        "Setting (*) GW Time Server address to: 10.0.0.4",
        "Setting (*) GW Time Server address to: 10.0.0.5",
        "Setting (*) GW DNS address to: 10.0.0.6", "Setting (*) GW DNS address to: 10.0.0.7"},
       "DHCPC: Setting (*) Call Server address to: 192.168.100.2\n"},
      {[](DhcpMessage& offer) {
         offer.siaddr = {};
         offer.file.clear();
         for (const std::uint8_t code : {1, 2, 3, 4, 6, 66, 67, 128}) offer.remove(code);
       },
       {"Received DHCP-OFFER", "Setting (*) GW Leased time : 3600",
        "Offered (*) GW IP address to: 192.168.100.100", "Missing TFTP IP address",
        "Missing TFTP Boot file name", "Missing UTC Time Offset", "Missing Gatway IP address",
        "Missing Subnet Mask address", "Missing TOD server address", "Missing DNS IP address"},
       "DHCPC: Missing Call Server IP address\n"},
  };
  // The hook of the case before would still be in place, so the first lease is taken from
  // unchanged replies.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.printed);
    amend([](DhcpMessage&) {});
    lab::Telephone& phone = start_bound();
    phone.shell("appconfig_restore_defaults");  // It switches the trace on.
    phone.shell(R"(dbgcmd "spy DHCPC 0")");
    amend_offers(each.change);
    phone.history().console.clear();
    phone.shell("dhcpc_start");
    ASSERT_TRUE(comes_to_show(phone, "IP Changed", 5s));
    std::istringstream console(phone.console());
    std::vector<std::string> traced;
    for (std::string line; std::getline(console, line);) {
      const std::size_t at = line.find(" : DHCPC: ");
      if (at == std::string::npos) continue;
      line = line.substr(at + 10, line.find_last_not_of('\r') - at - 9);
      // Starts the collection afresh at each offer, so that lines from before the last one, such
      // as those of starting over, are not compared.
      if (line == "Received DHCP-OFFER") traced.clear();
      traced.push_back(line);
    }
    traced.resize(std::min(traced.size(), each.traced.size()));
    EXPECT_EQ(traced, each.traced);
    // The line about the call server is not among the compared ones, so it is looked for in the
    // whole console.
    EXPECT_THAT(phone.console(), HasSubstr(each.printed));
    phone.switch_off();
  }
}

// Of long lists, the client keeps five routers, five time servers and four name servers.
TEST_F(Dhcp, KeepsFiveRoutersFiveTimeServersAndFourNameServers) {
  const auto many = [](std::uint8_t network, int count) {
    std::vector<Ipv4Address> addresses;
    for (int number = 1; number <= count; ++number) {
      addresses.push_back({10, network, 0, static_cast<std::uint8_t>(number)});
    }
    return addresses;
  };
  lab::Telephone& phone = start_bound();
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy DHCPC 0")");
  // Offers 7 routers, 16 time servers and 6 name servers, more than is kept of each.
  amend([&](DhcpMessage& reply) {
    if (reply.type() != Type::offer) return;
    reply.set_addresses(3, many(3, 7));
    reply.set_addresses(4, many(4, 16));
    reply.set_addresses(6, many(6, 6));
  });
  phone.history().console.clear();
  phone.shell("dhcpc_start");
  ASSERT_TRUE(comes_to_show(phone, "IP Changed", 5s));
  const struct {
    const char* traced;
    std::uint8_t network;
    int kept;
  } lists[] = {{"Gateway", 3, 5}, {"Time Server", 4, 5}, {"DNS", 6, 4}};
  for (const auto& [traced, network, kept] : lists) {
    std::string expected;
    // Built by the same function with the smaller count, the expected list is the beginning of the
    // offered one. This checks that the first addresses are kept, and in their order.
    for (const Ipv4Address address : many(network, kept)) {
      expected += std::string(" : DHCPC: Setting (*) GW ") + traced +
                  " address to: " + address.text().c_str() + "\r\n";
    }
    std::string seen;
    const std::string prefix = std::string(" : DHCPC: Setting (*) GW ") + traced + " address to: ";
    for (std::size_t at = 0; (at = phone.console().find(prefix, at)) != std::string::npos;) {
      const std::size_t end = phone.console().find('\n', at) + 1;
      seen += phone.console().substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(seen, expected) << traced;
  }
}

// A renewal takes only the times and a few values; what else differs from the held lease is only
// traced, one remark for each difference.
TEST_F(Dhcp, TracesEachWayARenewalDiffersFromTheHeldLease) {
  constexpr Ipv4Address kBootServer{192, 168, 100, 7};
  // The reply that the first lease and each renewal start from. A case then changes one thing in
  // it, so a remark can be traced to that change alone.
  const auto whole = [=](DhcpMessage& reply) {
    reply.siaddr = kBootServer;
    reply.file = "boot.cfg";
    reply.set_number(2, 3600);
    reply.set_addresses(4, {{10, 0, 0, 4}});
  };
  dhcp.setup().lease_seconds = 80;
  amend(whole);
  lab::Telephone& phone = start_bound();
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy DHCPC 0")");
  const struct {
    const char* name;
    std::function<void(DhcpMessage&)> change;
    std::vector<std::string> remarks;
  } cases[] = {
      {"the same", [](DhcpMessage&) {}, {}},
      {"address",
       [](DhcpMessage& ack) {
         ack.yiaddr = {192, 168, 100, 101};
       },
       {"Another GW IP address"}},
      {"boot server",
       [](DhcpMessage& ack) {
         ack.siaddr = {192, 168, 100, 8};
       },
       {"Another TFTP server IP address"}},
      // Without siaddr, the first four bytes of the server name stand for it.
      {"server name",
       [=](DhcpMessage& ack) {
         ack.siaddr = {};
         ack.set(66, {192, 168, 100, 7, 'x'});
       },
       {}},
      {"server identifier",
       [](DhcpMessage& ack) { ack.siaddr = {}; },
       {"Another TFTP server IP address"}},
      {"boot file",
       [](DhcpMessage& ack) { ack.file = "other.cfg"; },
       {"Another TFTP configuration filename"}},
      {"no boot file", [](DhcpMessage& ack) { ack.file.clear(); }, {"Missing TFTP Boot file name"}},
      {"no time offset", [](DhcpMessage& ack) { ack.remove(2); }, {"Missing UTC Time Offset"}},
      {"no routers", [](DhcpMessage& ack) { ack.remove(3); }, {"Missing Gatway IP address"}},
      {"mask",
       [](DhcpMessage& ack) {
         ack.set_addresses(1, {{255, 255, 0, 0}});
       },
       {"Another Subnet Mask"}},
      {"no time servers", [](DhcpMessage& ack) { ack.remove(4); }, {"Missing TOD server address"}},
  };
  for (const auto& each : cases) {
    amend([&](DhcpMessage& ack) {
      whole(ack);
      each.change(ack);
    });
    phone.history().console.clear();
    // The line ends each renewal, so one case takes one renewal of the same telephone, 40 s after
    // the one before.
    ASSERT_TRUE(comes_to_print(phone, "DHCPC: Bound - renew in", 60s)) << each.name;
    std::istringstream console(phone.console());
    std::vector<std::string> remarks;
    for (std::string line; std::getline(console, line);) {
      const std::size_t at = line.find(" : DHCPC: Renew: ");
      // The prefix is 17 characters long, and the text after it runs up to the carriage return.
      if (at != std::string::npos)
        remarks.push_back(line.substr(at + 17, line.find('\r') - at - 17));
    }
    EXPECT_EQ(remarks, each.remarks) << each.name;
  }
  // Half of the 80 s lease, seven eighths of it, and the time between the two.
  EXPECT_TRUE(phone.has_printed("DHCPC: Renewing. Rebinding timeout is 30\r\n"));
  EXPECT_TRUE(phone.has_printed("DHCPC: Bound - renew in 40 seconds, rebind in 70 seconds\r\n"));
  // Even the acknowledgement with another address caused only a remark: the telephone keeps the
  // address it holds and does not reboot.
  EXPECT_TRUE(phone.history().resets.empty());
}

// The release that nothing sends, as the shell shows it: the header with the address to give up,
// then the message type 7 and the server identifier.
TEST_F(Dhcp, TheShellShowsTheReleaseItWouldSend) {
  lab::Telephone& phone = start_bound();
  const std::string shown = phone.shell("mkDhcpReleaseMsg 0xC0A86402, 0xC0A86464");
  const std::string digits = shown.substr(0, shown.find_first_not_of("0123456789abcdef"));
  // 600 digits are 300 bytes, the size of the messages that the client sends. Digit positions
  // below are twice the byte positions.
  ASSERT_EQ(digits.size(), 600U);
  EXPECT_EQ(digits.substr(0, 8), "01010600");
  // From byte 8: four zero bytes of seconds and flags, the address to give up in ciaddr at byte
  // 12, and three further addresses left at zero. The transaction number in bytes 4 to 7 is not
  // checked.
  EXPECT_EQ(digits.substr(16, 40), "00000000c0a86464000000000000000000000000");
  EXPECT_EQ(digits.substr(56, 12), "00e0a6010203");
  // From byte 236: the magic cookie, type 7, the server identifier and the end mark. The rest,
  // from digit 472 + 30 = 502 on, must be zeros.
  EXPECT_EQ(digits.substr(472, 30), "638253633501073604c0a86402ff00");
  EXPECT_EQ(digits.find_first_not_of('0', 502), std::string::npos);
}

}  // namespace
}  // namespace tests
