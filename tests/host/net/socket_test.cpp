// Sockets, routes and the MUX, as tasks see them.
#include <gmock/gmock.h>
#include <lwip/priv/tcp_priv.h>

#include <numeric>

#include "base/checksum.h"
#include "host/board/ethernet/ethernet.h"
#include "tests/support/on_network.h"

namespace tests {
namespace {

using namespace std::chrono_literals;
using base::as_bytes;
using port::Errno;
using port::ERROR;
using port::OK;
using port::ScopedSocket;
using port::SocketId;
using port::SocketOption;
using port::SocketType;
using Frame = std::vector<std::uint8_t>;

constexpr base::Endpoint kService{kOwnAddress, 6000};
constexpr base::MacAddress kNeighbourMac{{0x02, 0, 0, 0, 0, 0x02}};

Errno failure_of(int result) {
  return result == ERROR ? port::errnoGet() : Errno::none;
}

void arrive(std::uint16_t ether_type, base::Bytes payload) {
  const host::EthernetFrame frame{kOwnMac, kNeighbourMac, {}, ether_type, payload};
  host::ethernet().arrive(host::Jack::lan, frame.bytes());
}

void arrive_ip(base::Ipv4Address from, base::Ipv4Address to, std::uint8_t protocol,
               base::Bytes data) {
  Frame packet(20 + data.size());
  base::ByteWriter out(packet);
  out.be16(0x4500).be16(packet.size()).be32(0).u8(64).u8(protocol);
  base::ByteWriter checksum(out.reserve(2));
  checksum.be16(base::internet_checksum(out.be32(from.value).be32(to.value).written()));
  out.bytes(data);
  arrive(0x0800, packet);
}

int drain(SocketId socket) {
  int count = 0;
  std::array<std::uint8_t, 2> scrap{};
  for (; port::select(socket, port::NO_WAIT) == 1; ++count) port::recvfrom(socket, scrap);
  return count;
}

TEST(Udp, KeepsDatagramsApartCutsThemToTheBufferAndBoundsWhatWaits) {
  on_network([] {
    const ScopedSocket server(SocketType::udp);
    const ScopedSocket client(SocketType::udp);
    ASSERT_EQ(port::bind(server, kService), OK);
    EXPECT_EQ(failure_of(port::bind(client, {{}, 6000})), Errno::address_in_use);
    EXPECT_EQ(failure_of(port::bind(client, {{10, 0, 0, 2}, 1})), Errno::address_unavailable);
    ASSERT_EQ(port::bind(client, {{}, 7000}), OK);

    port::sendto(client, as_bytes("first"), kService);
    port::sendto(client, as_bytes("2"), kService);
    std::array<std::uint8_t, 3> buffer{};
    base::Endpoint from;
    EXPECT_EQ(port::recvfrom(server, buffer, &from), 3);
    EXPECT_EQ(from, (base::Endpoint{kOwnAddress, 7000}));
    EXPECT_EQ(port::recvfrom(server, buffer), 1);
    EXPECT_EQ(base::as_text(buffer), "2ir");

    const host::Time began = host::now();
    EXPECT_EQ(port::select(server, 500), 0);
    EXPECT_NEAR((host::now() - began) / 1ms, 1000, 2);
    port::setsockopt(server, SocketOption::non_blocking, 1);
    EXPECT_EQ(failure_of(port::recvfrom(server, buffer)), Errno::unavailable);

    for (int i = 0; i < 5000; ++i) port::sendto(client, {}, kService);
    EXPECT_THAT(drain(server), testing::AllOf(testing::Gt(100), testing::Lt(1000)));
  });
}

TEST(Udp, CarriesDhcpFromAndToStationsWithoutAnAddress) {
  on_network([] {
    const ScopedSocket server(SocketType::udp);
    const ScopedSocket client(SocketType::udp);
    port::bind(server, {{}, 67});
    port::bind(client, {{}, 68});
    const Frame request{0, 68, 0, 67, 0, 9, 0, 0, 'x'};
    const Frame offer{0, 67, 0, 68, 0, 9, 0, 0, 'x'};
    const Frame wrong_checksum{0, 67, 0, 68, 0, 9, 1, 1, 'x'};
    const Frame wrong_length{0, 67, 0, 68, 0, 10, 0, 0, 'x'};

    arrive_ip({}, base::Ipv4Address::broadcast(), 17, request);
    EXPECT_EQ(drain(server), 1);

    port::ifAddrSet("esw3", {});
    for (const Frame& each : {offer, wrong_checksum, wrong_length, request}) {
      arrive_ip({10, 0, 0, 1}, base::Ipv4Address::broadcast(), 17, each);
      arrive_ip({10, 0, 0, 1}, {10, 0, 0, 77}, 17, each);
    }
    EXPECT_EQ(drain(client), 2);
    EXPECT_EQ(drain(server), 0);
  });
}

TEST(Sockets, ClosingWakesAWaitingTaskAndAWaitingTaskMayBeDeleted) {
  on_network([] {
    std::array<std::uint8_t, 8> buffer{};
    const std::pair<SocketType, std::function<void(SocketId)>> waits[] = {
        {SocketType::udp, [&](SocketId s) { port::recvfrom(s, buffer); }},
        {SocketType::udp, [](SocketId s) { port::select(s, port::WAIT_FOREVER); }},
        {SocketType::tcp, [](SocketId s) { port::listen(s, 1), port::accept(s); }},
        {SocketType::tcp,
         [](SocketId s) {
           port::connect(s, {{192, 168, 100, 99}, 80});
         }},
    };
    for (const auto& wait : waits) {
      const SocketId socket = port::socket(wait.first);
      std::optional<Errno> outcome;
      const std::function<void()> waiter = [&] {
        wait.second(socket);
        outcome = port::errnoGet();
      };
      beside(waiter);
      port::taskDelay(50);
      EXPECT_EQ(outcome, std::nullopt);
      port::close(socket);
      EXPECT_EQ(outcome, Errno::invalid_id);
    }

    const ScopedSocket socket(SocketType::udp);
    port::bind(socket, kService);
    const std::function<void()> reader = [&] { port::recvfrom(socket, buffer); };
    port::taskDelete(beside(reader));
    port::sendto(socket, as_bytes("kept"), kService);
    EXPECT_EQ(drain(socket), 1);
  });
}

TEST(Tcp, CarriesMoreThanItsWindowToASlowReaderAndServesAgainOnTheSamePort) {
  on_network([] {
    Frame sent(300'000);
    std::iota(sent.begin(), sent.end(), 0);
    for (int round = 0; round < 2; ++round) {
      const ScopedSocket client(SocketType::tcp);
      const ScopedSocket too_early(SocketType::tcp);
      EXPECT_EQ(failure_of(port::connect(too_early, kService)), Errno::connection_lost);

      const std::function<void()> server = [&] {
        const ScopedSocket listener(SocketType::tcp);
        ASSERT_EQ(port::bind(listener, {{}, kService.port}), OK);
        ASSERT_EQ(port::listen(listener, 1), OK);
        const ScopedSocket connection(port::accept(listener));
        EXPECT_EQ(port::send(connection, sent), std::ssize(sent));
      };
      beside(server);
      ASSERT_EQ(port::connect(client, kService), OK);
      port::send(client, as_bytes("never read"));

      Frame received;
      std::array<std::uint8_t, 7001> piece{};
      int size = 0;
      while ((size = port::recv(client, piece)) > 0) {
        received.insert(received.end(), piece.begin(), piece.begin() + size);
        port::taskDelay(100);
      }
      EXPECT_EQ(size, 0);
      EXPECT_TRUE(received == sent);
    }
  });
}

TEST(Tcp, AFloodOfOpeningSegmentsTakesBoundedMemoryAndKeepsNobodyOut) {
  on_network([] {
    const ScopedSocket listener(SocketType::tcp);
    port::bind(listener, kService);
    port::listen(listener, 1);
    constexpr base::Ipv4Address kAttacker{192, 168, 100, 66};
    constexpr std::uint32_t kPseudoHeader = 2 * 0xC0A8 + 0x6442 + 0x640A + 6 + 20;
    for (std::uint16_t port = 1; port <= 2000; ++port) {
      Frame syn(20);
      base::ByteWriter out(syn);
      out.be16(port).be16(kService.port).be64(0).be16(0x5002).be16(1000);
      out.be16(base::internet_checksum(syn, kPseudoHeader));
      arrive_ip(kAttacker, kOwnAddress, 6, syn);
    }

    int half_open = 0;
    for (const tcp_pcb* each = tcp_active_pcbs; each != nullptr; each = each->next) ++half_open;
    EXPECT_THAT(half_open, testing::AllOf(testing::Gt(1), testing::Lt(100)));
    EXPECT_EQ(port::connect(ScopedSocket(SocketType::tcp), kService), OK);
  });
}

TEST(Routes, ChooseTheStationThatArpAsksFor) {
  on_network([] {
    static base::Ipv4Address asked;
    host::ethernet().on_departure([](host::Jack, base::Bytes arp) {
      asked = base::Ipv4Address(base::ByteReader(arp).seek(38).be32());
    });
    const ScopedSocket socket(SocketType::udp);
    const auto first_hop = [&](base::Ipv4Address destination) {
      port::arpFlush();
      asked = {};
      port::sendto(socket, as_bytes("x"), {destination, 9});
      return std::string(asked.text());
    };

    EXPECT_EQ(first_hop({192, 168, 100, 7}), "192.168.100.7");
    EXPECT_EQ(failure_of(port::sendto(socket, {}, {{10, 1, 1, 1}, 9})), Errno::unreachable);
    EXPECT_EQ(failure_of(port::routeAdd({}, {10, 0, 0, 1})), Errno::unreachable);

    port::routeAdd(port::kDefaultRoute, {192, 168, 100, 1});
    port::routeAdd({10, 1, 1, 1}, {192, 168, 100, 3});
    EXPECT_EQ(first_hop({10, 1, 1, 1}), "192.168.100.3");
    EXPECT_EQ(first_hop({10, 1, 1, 2}), "192.168.100.1");

    port::ifAddrSet("esw3", {10, 0, 0, 2});
    port::routeAdd(port::kDefaultRoute, {10, 0, 0, 1});
    EXPECT_EQ(first_hop({10, 1, 1, 1}), "10.0.0.1") << "the old gateways are out of reach";
    port::ifAddrSet("esw3", kOwnAddress);
    EXPECT_EQ(first_hop({10, 1, 1, 2}), "192.168.100.1");
    port::ifRouteDelete("esw3");
    EXPECT_EQ(first_hop({10, 1, 1, 2}), "0.0.0.0");
  });
}

TEST(Mux, HandsABoundTypeToItsProtocolThroughABoundedRingUntilTheDriverIsUnloaded) {
  on_network([] {
    static int heard = 0;
    port::EndDevice* const device = port::endFindByName("esw", 3);
    ASSERT_EQ(port::muxBind(device, 0x888E, [](port::EndDevice*, base::Bytes) { ++heard; }), OK);
    arrive(0x8863, as_bytes("other"));
    arrive(0x888E, as_bytes("ours"));
    EXPECT_EQ(heard, 1);

    {
      const port::PreemptionLock busy;
      for (int i = 0; i < 1000; ++i) arrive(0x888E, as_bytes("flood"));
    }
    EXPECT_EQ(heard, 1 + 256);

    port::muxUnbind(device, 0x888E);
    arrive(0x888E, as_bytes("late"));
    EXPECT_EQ(heard, 1 + 256);

    EXPECT_EQ(port::endUnload(device, [] {}), OK);
    EXPECT_EQ(port::endSend(device, Frame(60)), ERROR);
    EXPECT_EQ(port::ifAddrGet("esw3"), std::nullopt);
    port::taskDelay(1000);
  });
}

}  // namespace
}  // namespace tests
