// The switch model's forwarding rules.
#include "host/board/ethernet/switch.h"

#include "port/task.h"
#include "tests/support/in_task.h"

namespace tests {
namespace {

using enum port::SwitchPort;
using base::MacAddress;
using host::SwitchSettings;
using host::VlanTag;

// Sends single frames into the switch model and compares the ports by which they leave, written as
// letters: L for the LAN, P for the computer's port, H for the host. Bench owns the model and
// gathers the letters in its exit callback, which runs during receive. Tests change the model's
// settings directly, and the ones that depend on time run in a task so that they can wait.
constexpr MacAddress kOwn{{2, 0, 0, 0, 0, 1}};
constexpr MacAddress kServer{{2, 0, 0, 0, 0, 2}};
constexpr MacAddress kComputer{{2, 0, 0, 0, 0, 3}};
constexpr MacAddress kGroup{{1, 0, 0x5E, 0, 0, 9}};
// Lies in the block of group addresses that standard bridges keep to the link, so the model has
// separate rules for it.
constexpr MacAddress kReserved{{1, 0x80, 0xC2, 0, 0, 0x0E}};
constexpr MacAddress kAll = MacAddress::broadcast();

struct Bench {
  Bench() { model.settings.host_address = kOwn; }

  /// The initials of the ports by which the frame leaves.
  std::string send(port::SwitchPort from, MacAddress source, MacAddress destination,
                   std::optional<VlanTag> tag = {}) {
    // Without this the letters of the previous frame would still be there.
    exits.clear();
    model.receive(from, host::EthernetFrame{destination, source, tag, 0x0800, {}}.bytes());
    return exits;
  }

  std::string exits;
  host::EthernetSwitch model{[this](port::SwitchPort to, port::SwitchPort, base::Bytes) {
    // Indexes by the port's number, so lan, pc and host must stay 0, 1 and 2.
    exits += "LPH"[static_cast<int>(to)];
  }};
};

TEST(SwitchModel, LearnsMovesAndForgetsStationsAndOutlastsAFloodOfThem) {
  in_task([] {
    Bench bench;
    // The destination is still unknown, so the frame floods to every port but its own.
    EXPECT_EQ(bench.send(lan, kServer, kComputer), "PH");
    EXPECT_EQ(bench.send(pc, kComputer, kServer), "L");
    EXPECT_EQ(bench.send(lan, kServer, kComputer), "P");
    // The computer now appears on the LAN side, so a frame for it from the LAN has nowhere to go.
    bench.send(lan, kComputer, kAll);
    EXPECT_EQ(bench.send(lan, kServer, kComputer), "");
    // 301 seconds are enough for the station to be forgotten, and flooding returns.
    port::taskDelay(port::ms_to_ticks(301'000));
    EXPECT_EQ(bench.send(lan, kServer, kComputer), "PH");

    // A frame from the PC port claims the host's own address; the last check shows that this does
    // not draw the host's traffic away.
    bench.send(pc, kOwn, kAll);
    for (unsigned n = 0; n < 5000; ++n) {
      // The two low octets of n make 5000 distinct sources, far more than the 1024 the table
      // holds.
      bench.send(pc, {{6, 0, 0, 0, std::uint8_t(n >> 8U), std::uint8_t(n)}}, kAll);
    }
    EXPECT_EQ(bench.model.stations().size(), 1024U);
    EXPECT_EQ(bench.send(lan, kServer, kOwn), "H");
  });
}

TEST(SwitchModel, ObeysItsSettingsForAFrameFromTheLan) {
  const struct {
    const char* what;
    void (*set)(SwitchSettings&);
    MacAddress destination;
    std::optional<VlanTag> tag;
    const char* exits;
  } cases[] = {
      {"unknown VLAN", [](auto&) {}, kAll, VlanTag{0, 5}, ""},
      {"priority tag", [](auto&) {}, kAll, VlanTag{3, 0}, "PH"},
      {"no member", [](auto& s) { s.vlans[5] = {2}; }, kAll, VlanTag{0, 5}, "P"},
      {"ingress check", [](auto& s) { s.vlans[5] = {2}, s.at(lan).ingress_check = true; }, kAll,
       VlanTag{0, 5}, ""},
      {"drop untagged", [](auto& s) { s.at(lan).drop_untagged = true; }, kAll, {}, ""},
      {"keep tagged", [](auto& s) { s.at(lan).drop_untagged = true; }, kAll, VlanTag{0, 1}, "PH"},
      {"disabled exit", [](auto& s) { s.at(pc).enabled = false; }, kAll, {}, "H"},
      {"learning", [](auto& s) { s.at(lan).state = port::PortState::learning; }, kAll, {}, ""},
      {"stranger", [](auto& s) { s.modes = port::kSwitchAuthenticate; }, kAll, {}, ""},
      {"unregistered group",
       [](auto& s) {
         // The last number is a port mask for groups without an entry: 4 is the host.
         s.vlans[1] = {7, 7, 0, 4};
       },
       kGroup,
       {},
       "H"},
      {"registered group",
       [](auto& s) {
         // The entry for VLAN 1 and this group wins over that mask: 2 is the PC port alone.
         s.vlans[1] = {7, 7, 0, 4}, s.groups[{1, kGroup}] = 2;
       },
       kGroup,
       {},
       "P"},
      {"reserved", [](auto&) {}, kReserved, {}, ""},
      {"reserved, to host",
       [](auto& s) { s.modes = port::kSwitchReservedToHost; },
       kReserved,
       {},
       "H"},
      {"reserved, flooded",
       [](auto& s) { s.modes = port::kSwitchFloodReserved; },
       kReserved,
       {},
       "PH"},
  };
  for (const auto& each : cases) {
    // A new bench for each case keeps settings and learned stations from carrying over.
    Bench bench;
    each.set(bench.model.settings);
    EXPECT_EQ(bench.send(lan, kServer, each.destination, each.tag), each.exits) << each.what;
  }
}

TEST(SwitchModel, LimitsBroadcastsByTheSecond) {
  in_task([] {
    Bench bench;
    bench.model.settings.modes = port::kSwitchLimitBroadcasts;
    bench.model.settings.broadcast_limit = 1;
    EXPECT_EQ(bench.send(lan, kServer, kAll), "PH");
    EXPECT_EQ(bench.send(lan, kServer, kAll), "");
    // Only broadcasts are counted, so this one passes though the limit is used up.
    EXPECT_EQ(bench.send(lan, kServer, kOwn), "H");
    port::taskDelay(port::ms_to_ticks(1002));
    EXPECT_EQ(bench.send(lan, kServer, kAll), "PH");
  });
}

}  // namespace
}  // namespace tests
