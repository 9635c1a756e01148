// The network routines that a developer calls from the operating system's shell.
#include <gmock/gmock.h>

#include "port/bus.h"
#include "port/chip.h"
#include "port/resolver.h"
#include "tests/support/on_network.h"
#include "tests/support/shell_routine.h"

namespace tests {
namespace {

// Calls the network routines by their shell names through `call_number`, and checks both the
// number each returns and what it leaves behind in the resolver or on a socket. Addresses are
// passed as 32-bit words with the first number in the top byte. The resolver steps share one
// server list, so each of them depends on those before it.
TEST(NetworkTools, AnAddressIsReadAsFourNumbersWithOneCharacterBetweenEachTwo) {
  const struct {
    const char* text;
    std::uint32_t address;
  } cases[] = {
      {"192.168.1.10", 0xC0A8010A},
      {"1*2*3*4", 0x01020304},
      {"10 0 0 255", 0x0A0000FF},
      {"255.255.255.255", 0xFFFFFFFF},
      {"1.22.133.4x", 0x01168504},
      {"1.2", 0x01020000},
      {"1.2.300.4", 0x01020000},
      {"256.1.1.1", 0},
      {"", 0},
  };
  for (const auto& [text, address] : cases) {
    // The cast keeps the low 32 bits, so an address with its top bit set matches even if the
    // result comes back negative.
    EXPECT_EQ(static_cast<std::uint32_t>(call_number("parse_ip_addr", {shell_text(text)})), address)
        << text;
  }
}

TEST(NetworkTools, AWordIsReadWhereAPointerPoints) {
  in_task([] {
    constexpr port::Address kWord = port::kRamBase + 0x100000;
    port::write32(kWord, 0xC0A8640A);
    EXPECT_EQ(call_number("nwx_get_name_address", {{kWord}}), 0xC0A8640A);
    EXPECT_EQ(call_number("nwx_get_name_address", {{0}}), 0);
    EXPECT_EQ(call_number("nwx_get_num_address", {}), 0) << "no host entry";
  });
}

TEST(NetworkTools, TheResolverTakesThreeNameServersAndMovesTheLaterOnesUpOnARemoval) {
  on_network([] {
    // Reads the list afresh at each call; without parameters it is empty, and the three-element
    // matches fail.
    const auto servers = [] {
      std::vector<std::uint32_t> listed;
      const std::optional<port::ResolverParams> params = port::resolvParamsGet();
      if (!params) return listed;
      for (const base::Ipv4Address& server : params->servers) listed.push_back(server.value);
      return listed;
    };
    EXPECT_EQ(call_number("nwx_dns_init", {shell_text("lab.test"), shell_text("192.168.100.9")}),
              1);
    EXPECT_THAT(servers(), testing::ElementsAre(0xC0A86409, 0, 0));
    // 0 marks an empty place in the list, so it is refused as a server.
    EXPECT_EQ(call_number("nwx_add_dns_server", {{0}}), 0);
    EXPECT_EQ(call_number("nwx_add_dns_server", {{0x01020304}}), 1);
    EXPECT_EQ(call_number("nwx_add_dns_server", {{0x01020305}}), 1);
    // Refused because all three places are taken; the same address is accepted below, once a
    // removal has freed one.
    EXPECT_EQ(call_number("nwx_add_dns_server", {{0x01020306}}), 0);
    EXPECT_THAT(servers(), testing::ElementsAre(0xC0A86409, 0x01020304, 0x01020305));

    EXPECT_EQ(call_number("nwx_del_dns_server", {{0xC0A86409}}), 1);
    EXPECT_THAT(servers(), testing::ElementsAre(0x01020304, 0x01020305, 0));
    EXPECT_EQ(call_number("nwx_del_dns_server", {{0xC0A86409}}), 0);
    // Refused even though the last place now holds 0.
    EXPECT_EQ(call_number("nwx_del_dns_server", {{0}}), 0);
    EXPECT_EQ(call_number("nwx_add_dns_server", {{0x01020306}}), 1);
    EXPECT_THAT(servers(), testing::ElementsAre(0x01020304, 0x01020305, 0x01020306));

    EXPECT_EQ(call_number("nwx_get_num_address", {shell_text("nobody")}), 0) << "nobody answers";
    EXPECT_EQ(call_number("nwx_dns_init", {shell_text("lab.test"), shell_text("192.168.100")}), 0);
  });
}

TEST(NetworkTools, ASyslogTextGoesAsOneDatagramToPort514OfTheServer) {
  on_network([] {
    // The test plays the server itself, so the socket must be bound before the text is sent.
    const port::ScopedSocket server(port::SocketType::udp);
    ASSERT_EQ(port::bind(server, {kOwnAddress, 514}), port::OK);
    EXPECT_EQ(call_number("sendSyslog", {shell_text("<13>hello"), shell_text("192.168.100.10")}),
              1);
    std::array<std::uint8_t, 32> datagram{};
    ASSERT_EQ(port::select(server, 10), 1);
    // 9 is the length of "<13>hello": no terminating zero is sent.
    ASSERT_EQ(port::recvfrom(server, datagram), 9);
    EXPECT_EQ(std::string(datagram.begin(), datagram.begin() + 9), "<13>hello");

    // With every socket taken, nothing can be sent.
    std::vector<port::SocketId> taken;
    while (taken.size() < 1000 &&
           taken.emplace_back(port::socket(port::SocketType::udp)) != port::SocketId::none) {
    }
    // Shows that the sockets ran out, not that the loop met its limit of 1000.
    EXPECT_EQ(taken.back(), port::SocketId::none);
    EXPECT_EQ(call_number("sendSyslog", {shell_text("lost"), shell_text("192.168.100.10")}), 0);
    for (const port::SocketId socket : taken) port::close(socket);
  });
}

}  // namespace
}  // namespace tests
