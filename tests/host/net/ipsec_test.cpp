// Two policy tables on a wire that loses and mangles packets, with a clock of the test's own.
#include <gmock/gmock.h>

#include <random>

#include "host/net/ipsec/configuration.h"

namespace tests {
namespace {

using namespace std::chrono_literals;
using namespace host::net;
using namespace host::net::ipsec;
using host::Time;

struct End {
  End(const std::string& own, const std::string& peer)
      : address(*base::Ipv4Address::parse(own)), other(*base::Ipv4Address::parse(peer)) {
    const std::string ends = peer + ',' + own;
    const std::string life = ",ENCAP,TUNNEL,HARDLIFETIME,1800,SOFTLIFETIME,1500";
    EXPECT_TRUE(texts.set_ike_address(own) && texts.set_ike_transform("x,3DES,SHA") &&
                texts.set_ike_proposal("p,x") && texts.set_ike_attributes("p,LIFETIME,4000") &&
                texts.add_peer_key(ends + ",p,NOPFS,PSK,key") &&
                texts.set_ah_transform("ah,AHMD5") && texts.set_esp_transform("esp,ESP3DES,MD5") &&
                texts.set_proposal("a,ah") && texts.set_attributes("a" + life) &&
                texts.set_proposal("e,esp") && texts.set_attributes("e" + life) &&
                texts.set_suite("s,a,1,e,1") &&
                texts.add_tunnel("ANY," + ends + ",OUT,PACKET,IKE,s," + peer));
    for (const char* traffic : {"17/500/500,", "50,", "51,"}) {
      EXPECT_TRUE(texts.add_bypass(traffic + ends + ",OUT,MIRRORED"));
    }
    table.attach(address);
  }

  base::Ipv4Address address;
  base::Ipv4Address other;
  std::vector<Octets> leaving;
  std::vector<Octets> delivered;
  PolicyTable table{[this](base::Bytes packet) { leaving = with(leaving, packet); }};
  Configuration texts{table};

  static std::vector<Octets> with(std::vector<Octets> queue, base::Bytes packet) {
    std::ranges::copy(fragment(*parse_ipv4(packet), 1500), std::back_inserter(queue));
    return queue;
  }
};

struct Pair {
  void arrive(End& to, base::Bytes packet) const {
    std::optional<Octets> inside;
    to.table.takes_incoming(*parse_ipv4(packet), now, inside);
    if (inside) to.delivered.push_back(*inside);
  }

  /// Carries packets until both are quiet.
  void carry() {
    while (!a.leaving.empty() || !b.leaving.empty()) {
      for (const auto& [from, to] : {std::pair{&a, &b}, {&b, &a}}) {
        for (const Octets& packet : std::exchange(from->leaving, {})) {
          if (is_ike(*parse_ipv4(packet))) ike_at.push_back(now);
          if (passes(*to, packet)) arrive(*to, packet);
        }
      }
    }
  }

  void run(Time duration) {
    for (const Time end = now + duration; now < end;) {
      carry();
      now = std::max(
          now, std::min({a.table.next_due().value_or(end), b.table.next_due().value_or(end), end}));
      a.table.advance(now);
      b.table.advance(now);
    }
    carry();
  }

  Octets speak(End& from, std::size_t size = 100) const {
    const Octets packet = write_ipv4({.identification = 7,
                                      .ttl = 30,
                                      .protocol = 1,
                                      .source = from.address,
                                      .destination = from.other},
                                     random_octets(size));
    for (const Octets& piece : End::with({}, packet))
      EXPECT_TRUE(from.table.takes_outgoing(*parse_ipv4(piece), now));
    return packet;
  }

  bool both_are_heard(std::size_t size = 100) {
    const Octets from_a = speak(a, size);
    const Octets from_b = speak(b, size);
    carry();
    return std::ranges::count(b.delivered, from_a) == 1 &&
           std::ranges::count(a.delivered, from_b) == 1;
  }

  End a{"10.0.0.1", "10.0.0.2"};
  End b{"10.0.0.2", "10.0.0.1"};
  Time now{};
  std::vector<Time> ike_at;
  std::function<bool(End& to, const Octets&)> passes = [](End&, const Octets&) { return true; };
};

TEST(Ipsec, AgreesKeysWhenBothBeginAtOnceWhicheverThreeMessagesInARowAreLost) {
  for (int first_lost = 0; first_lost < 20; ++first_lost) {
    Pair pair;
    int count = 0;
    pair.passes = [&](End&, const Octets&) {
      return ++count <= first_lost || count > first_lost + 3;
    };
    pair.run(1s);
    count = 100;
    EXPECT_TRUE(pair.both_are_heard()) << first_lost;
    pair.run(10s);
    EXPECT_GT(pair.a.table.next_due(), 1400s) << "an exchange never ended";
  }
}

TEST(Ipsec, RenewsAtTheSoftLifetimeWithoutALossAndGivesUpAtTheHardOne) {
  Pair pair;
  pair.run(1s);
  pair.ike_at.clear();
  // Past the lifetime of the first Main Mode, too.
  while (pair.now < 4600s) {
    ASSERT_TRUE(pair.both_are_heard()) << pair.now.count();
    pair.run(10s);
  }
  EXPECT_THAT(std::set(pair.ike_at.begin(), pair.ike_at.end()),
              testing::ElementsAre(1500s, 3000s, 4500s));

  pair.passes = [](End&, const Octets& packet) { return !is_ike(*parse_ipv4(packet)); };
  pair.run(4500s + 1799s - pair.now);
  EXPECT_TRUE(pair.both_are_heard());
  pair.run(1s);
  EXPECT_FALSE(pair.both_are_heard());
  pair.run(10s);
  EXPECT_EQ(pair.a.table.next_due(), std::nullopt) << "it calls on a dead peer without traffic";

  pair.passes = [](End&, const Octets&) { return true; };
  EXPECT_TRUE(pair.both_are_heard());
}

TEST(Ipsec, CarriesPacketsOfEveryPaddingAndBeyondTheLinksSize) {
  Pair pair;
  for (const std::size_t size : {1, 2, 3, 4, 5, 6, 7, 8, 1480, 9000})
    EXPECT_TRUE(pair.both_are_heard(size)) << size;
}

TEST(Ipsec, TakesLatePacketsOnceAndOnlyWithinTheWindow) {
  Pair pair;
  pair.run(1s);
  std::vector<Octets> spoken(70);
  for (Octets& packet : spoken) packet = pair.speak(pair.a);
  for (const int index : {69, 6, 5, 68, 6, 69}) pair.arrive(pair.b, pair.a.leaving.at(index));
  EXPECT_THAT(pair.b.delivered, testing::ElementsAre(spoken[69], spoken[6], spoken[68]));
}

TEST(Ipsec, DoesNotTakeItsOwnMessagesBackForThePeers) {
  End end("10.0.0.1", "10.0.0.2");
  end.table.advance({});
  for (int round = 0; round < 20; ++round) {
    for (const Octets& packet : std::exchange(end.leaving, {})) {
      Ipv4Packet header = *parse_ipv4(packet);
      std::swap(header.source, header.destination);
      std::optional<Octets> inside;
      end.table.takes_incoming(*parse_ipv4(write_ipv4(header, header.data())), {}, inside);
    }
  }
  EXPECT_FALSE(end.table.peers().at(end.other).has_keys());
}

TEST(Ipsec, EveryCutAndManyChangesOfEveryPacketDeliverNothingAndLeaveItWorking) {
  std::mt19937 random(1);
  for (std::size_t target = 0; target < 22; ++target) {
    Pair pair;
    std::size_t count = 0;
    pair.passes = [&](End& to, const Octets& packet) {
      if (count++ != target) return true;
      const Ipv4Packet header = *parse_ipv4(packet);
      const std::size_t before = to.delivered.size();
      for (std::size_t i = 0; i < header.data().size(); ++i) {
        Octets data = join({header.data()});
        if (is_ike(header)) data[6] = data[7] = 0;  // No checksum is to stop it.
        pair.arrive(to, write_ipv4(header, base::Bytes(data).first(i)));
        data[i] ^= 1 + random() % 255;
        pair.arrive(to, write_ipv4(header, data));
      }
      EXPECT_EQ(to.delivered.size(), before);
      return true;
    };
    pair.run(1s);
    pair.both_are_heard();
    pair.run(10s);
    count = 100;
    EXPECT_TRUE(pair.both_are_heard()) << target;
  }
}

TEST(Ipsec, RefusesTextsThatItDoesNotUnderstand) {
  using C = Configuration;
  const std::pair<bool (C::*)(std::string_view), const char*> kTexts[] = {
      {&C::set_ike_transform, "y,DES,SHA"},
      {&C::set_ike_proposal, "q,undefined"},
      {&C::set_ike_attributes, "p,DHGROUP,G5"},
      {&C::set_ike_attributes, "p,LIFETIME,0"},
      {&C::add_peer_key, "10.0.0.3,10.0.0.1,p,PFS,PSK,key"},
      {&C::add_peer_key, "10.0.0.3,10.0.0.9,p,NOPFS,PSK,key"},
      {&C::set_ah_transform, "ah,AHMD5,more"},
      {&C::set_esp_transform, "esp,ESP3DES"},
      {&C::set_attributes, "a,SOFTLIFETIME,1800"},
      {&C::set_suite, "t,e,1,a,1"},
      {&C::set_suite, "t,a,1,e,2"},
      {&C::add_tunnel, "ANY,10.0.0.3,10.0.0.1,OUT,PACKET,IKE,s,10.0.0.3"},
      {&C::add_tunnel, "17,10.0.0.2,10.0.0.1,OUT,PACKET,IKE,s,10.0.0.2"},
      {&C::add_transport, "ANY,10.0.0.2,10.0.0.1,OUT,PACKET,MANUAL,s"},
      {&C::add_bypass, "17/70000,10.0.0.2,10.0.0.1,OUT,MIRRORED"},
      {&C::add_bypass, "50,10.0.0.0/8,10.0.0.1,OUT,MIRRORED"},
      {&C::delete_policies, "ANY,10.0.0.3,10.0.0.1,OUT,MIRRORED"},
      {&C::set_inbound_key, "4,260,ESPNULL,AUTHALG,MD5,AUTHKEY,00"},
  };
  End end("10.0.0.1", "10.0.0.2");
  for (const auto& [call, text] : kTexts) {
    EXPECT_FALSE((end.texts.*call)(text)) << text;
    EXPECT_FALSE((end.texts.*call)(""));
  }
}

}  // namespace
}  // namespace tests
