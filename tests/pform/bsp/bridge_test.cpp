// The wrappers through which the firmware and a developer configure the Ethernet switch, seen in
// the switch's own settings.
#include "pform/bsp/ethernet/bridge.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "host/board/ethernet/ethernet.h"
#include "host/program/events.h"
#include "pform/bsp/ethernet/link.h"
#include "pform/bsp/ethernet/seen_clients.h"
#include "tests/support/new_program.h"
#include "tests/support/on_network.h"
#include "tests/support/shell_routine.h"

namespace tests {
namespace {

using port::PortState;
using port::SwitchPort;
using testing::HasSubstr;

// Calls the switch's wrappers, directly or by name as from the shell, and reads the result in the
// simulated switch itself. The reference gives access to the live settings, so a test can also
// plant a starting value before a call. Inside on_network the switch is loaded; with in_task alone
// it is not, and the wrappers refuse. Success is 0 and refusal -1. Tests that depend on the state
// at the start run in a new program.
host::SwitchSettings& settings() {
  return host::ethernet().the_switch().settings;
}

/// The arguments of a mode wrapper: only `bridgeBcastCtrl` takes a second number, its limit.
std::vector<port::ShellValue> mode_arguments(std::string_view routine, int value) {
  if (routine == "bridgeBcastCtrl") return {{value}, {0x12345}};
  return {{value}};
}

// Each of these five is a single bit of the switch's modes: bits 25, 26, 27 and 28, and bit 18 for
// the last.
constexpr std::uint32_t kLimitBroadcasts = 0x2000000;
constexpr std::uint32_t kLearnMulticast = 0x4000000;
constexpr std::uint32_t kAuthenticate = 0x8000000;
constexpr std::uint32_t kReservedToHost = 0x10000000;
constexpr std::uint32_t kFloodReserved = 0x40000;

TEST(Bridge, EachModeWrapperSetsOrClearsItsOwnBitOfTheSwitchMode) {
  // The value 0 sets a wrapper's bit and other values clear it. Setting mostly starts from no bits
  // and clearing from all of them, so a change to a neighbouring bit would show. bridgeMcastFwding
  // is the exception: with 0 it sets its own bit and also clears kReservedToHost, but with 1 it
  // leaves that one as it was.
  const struct {
    const char* routine;
    int value;
    std::uint32_t before;
    std::uint32_t after;
  } cases[] = {
      {"bridgeBcastCtrl", 0, 0, kLimitBroadcasts},
      {"bridgeBcastCtrl", 1, 0xFFFFFFFF, ~kLimitBroadcasts},
      {"bridgeBcastCtrl", 2, 0xFFFFFFFF, ~kLimitBroadcasts},
      {"bridgeMcastAddrLearn", 0, 0, kLearnMulticast},
      {"bridgeMcastAddrLearn", 1, 0xFFFFFFFF, ~kLearnMulticast},
      {"bridgeMcastAddrLearn", 5, 0xFFFFFFFF, ~kLearnMulticast},
      {"bridgeMacAuth", 0, 0, kAuthenticate},
      {"bridgeMacAuth", 1, 0xFFFFFFFF, ~kAuthenticate},
      {"bridgeRsvdMcastFwding", 0, 0, kReservedToHost},
      {"bridgeRsvdMcastFwding", 1, 0xFFFFFFFF, ~kReservedToHost},
      {"bridgeMcastFwding", 0, 0xFFFFFFFF & ~kFloodReserved, ~kReservedToHost},
      {"bridgeMcastFwding", 0, 0, kFloodReserved},
      {"bridgeMcastFwding", 1, 0xFFFFFFFF, ~kFloodReserved},
      {"bridgeMcastFwding", 3, 0xFFFFFFFF, ~kFloodReserved},
  };
  on_network([&] {
    for (const auto& one : cases) {
      // Planted anew for each case, or the outcome of one would be the starting point of the next.
      settings().modes = one.before;
      EXPECT_EQ(call_number(one.routine, mode_arguments(one.routine, one.value)), 0)
          << one.routine << ' ' << one.value;
      EXPECT_EQ(settings().modes, one.after) << one.routine << ' ' << one.value;
    }
  });
}

TEST(Bridge, TheBroadcastLimitIsSetOnlyWhenTheLimitIsSwitchedOn) {
  on_network([] {
    EXPECT_EQ(call_number("bridgeBcastCtrl", {{0}, {0x12345}}), 0);
    // 0x12345 does not fit in 16 bits, so its leading 1 is lost. The next call switches the limit
    // off, and its 77 must not replace the stored value.
    EXPECT_EQ(settings().broadcast_limit, 0x2345U) << "the low 16 bits";
    EXPECT_EQ(call_number("bridgeBcastCtrl", {{1}, {77}}), 0);
    EXPECT_EQ(settings().broadcast_limit, 0x2345U);
  });
}

TEST(Bridge, AllModesAreSwitchedOnTogetherAndSwitchingThemOffChangesNothing) {
  on_network([] {
    settings().modes = 0x1;
    // The value 0 switches on bits 25 to 31 and leaves bit 0 alone, which gives 0xFE000001.
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::all_modes, 0, 0), 0);
    EXPECT_EQ(settings().modes, 0xFE000001U);
    // The value 1 is accepted but changes nothing, while 2 is refused. The port number plays no
    // part for this setting, so even 9 passes.
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::all_modes, 9, 1), 0);
    EXPECT_EQ(settings().modes, 0xFE000001U);
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::all_modes, 0, 2), -1);
    EXPECT_EQ(settings().modes, 0xFE000001U);
  });
}

TEST(Bridge, PortSettingsReachThePortThatTheirNumberNames) {
  on_network([] {
    using enum orv::BridgeSetting;
    // Ports are numbered 1 for LAN, 2 for PC and 3 for the host. In these flags 0 means on and 1
    // means off, so this call disables the PC port.
    EXPECT_EQ(orv::bridgeConfig(port_enable, 2, 1), 0);
    EXPECT_FALSE(settings().at(SwitchPort::pc).enabled);
    EXPECT_TRUE(settings().at(SwitchPort::lan).enabled);
    EXPECT_EQ(orv::bridgeConfig(port_enable, 2, 0), 0);
    EXPECT_TRUE(settings().at(SwitchPort::pc).enabled);

    EXPECT_EQ(orv::bridgeConfig(ingress_check, 1, 0), 0);
    EXPECT_TRUE(settings().at(SwitchPort::lan).ingress_check);
    EXPECT_EQ(orv::bridgeConfig(ingress_check, 1, 1), 0);
    EXPECT_FALSE(settings().at(SwitchPort::lan).ingress_check);

    EXPECT_EQ(orv::bridgeConfig(drop_untagged, 3, 0), 0);
    EXPECT_TRUE(settings().at(SwitchPort::host).drop_untagged);
    EXPECT_FALSE(settings().at(SwitchPort::pc).drop_untagged);
    EXPECT_EQ(orv::bridgeConfig(drop_untagged, 3, 1), 0);
    EXPECT_FALSE(settings().at(SwitchPort::host).drop_untagged);

    // 4094 is the highest VLAN that can be used; 4095 is reserved by the standard and refused.
    EXPECT_EQ(orv::bridgeConfig(port_vlan, 1, 4094), 0);
    EXPECT_EQ(settings().at(SwitchPort::lan).default_tag.vlan_id, 4094);
    EXPECT_EQ(orv::bridgeConfig(port_vlan, 3, 4095), -1);
    EXPECT_EQ(orv::bridgeConfig(port_state, 2, 1), 0);
    EXPECT_EQ(settings().at(SwitchPort::pc).state, PortState::blocking);
    // The numbers just below and just above the three ports.
    for (const int number : {0, 4}) {
      EXPECT_EQ(orv::bridgeConfig(port_enable, number, 1), -1) << number;
    }
    EXPECT_TRUE(settings().at(SwitchPort::host).enabled);

    EXPECT_EQ(orv::bridgePriorityMap(2, 5, 1), 0);
    // Priority 5 now maps to 1 on the PC port only; the LAN port still maps it to itself.
    EXPECT_EQ(settings().at(SwitchPort::pc).priority_map[5], 1);
    EXPECT_EQ(settings().at(SwitchPort::lan).priority_map[5], 5);
    EXPECT_EQ(orv::bridgePriorityMap(4, 5, 1), -1);
  });
}

TEST(Bridge, ThePhyModeOfAPortIsTheLinkThatItsCableComesUpWith) {
  // Mode 1 comes last on purpose: it follows 10 Mbit/s full duplex, so its fast link has to be a
  // real change and not what the case before left behind.
  const struct {
    int mode;
    bool fast;
    bool full_duplex;
  } cases[] = {
      {2, true, false}, {3, true, true}, {4, false, false}, {5, false, true}, {1, true, true}};
  on_network([&] {
    for (const auto& [mode, fast, full_duplex] : cases) {
      for (const int number : {1, 2}) {
        EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::phy_mode, number, mode), 0);
        const auto link = host::ethernet().link(number == 1 ? host::Jack::lan : host::Jack::pc);
        EXPECT_EQ(link.fast, fast) << number << ' ' << mode;
        EXPECT_EQ(link.full_duplex, full_duplex) << number << ' ' << mode;
      }
    }
    // Mode 4 leaves a slow link, so any effect of modes 6 and 0 that made it fast would show. Both
    // are accepted all the same.
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::phy_mode, 1, 4), 0);
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::phy_mode, 1, 6), 0);
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::phy_mode, 1, 0), 0);
    EXPECT_FALSE(host::ethernet().link(host::Jack::lan).fast) << "modes 0 and 6 change nothing";
    // Port 3 leads to the host and has no cable, so a mode for it is refused.
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::phy_mode, 3, 1), -1);
  });
}

TEST(Bridge, VlanEntriesAreAddedTheirGroupsForwardedAndRemoved) {
  on_network([] {
    using enum orv::BridgeEdit;
    // The last two numbers are masks with one bit for each port, the host's being 4. Here the host
    // is a member and leaves untagged, while the member with bit 1 leaves tagged.
    EXPECT_EQ(orv::bridgeVlanConfig(add, 100, 5, 4), 0);
    const auto entry = [](int id) {
      const port::VlanEntry vlan = settings().vlans.at(id);
      return std::vector<unsigned>{vlan.members, vlan.untagged, vlan.forward_all,
                                   vlan.forward_unregistered};
    };
    EXPECT_THAT(entry(100), testing::ElementsAre(5, 4, 0, 0));
    EXPECT_EQ(orv::BridgeVlanFwdAllConfig(100, 3, 1), 0);
    EXPECT_THAT(entry(100), testing::ElementsAre(5, 4, 3, 1));
    // Forwarding can be set only for a VLAN that exists, and 101 was never added.
    EXPECT_EQ(orv::BridgeVlanFwdAllConfig(101, 3, 1), -1);
    // 3 is neither add nor remove, so it is refused and must not create the entry.
    EXPECT_EQ(orv::bridgeVlanConfig(static_cast<orv::BridgeEdit>(3), 101, 5, 4), -1);
    EXPECT_EQ(settings().vlans.count(101), 0U);
    EXPECT_EQ(orv::bridgeVlanConfig(remove, 100, 0, 0), 0);
    EXPECT_EQ(settings().vlans.count(100), 0U);

    // vlanAdd moves the host port out of VLAN 1 into the new one: the members of VLAN 1 drop from
    // 7 to 3, and VLAN 200 gets 5 with only the host untagged. The LAN and PC ports keep VLAN 1 as
    // their default. vlanDel undoes all of it.
    EXPECT_EQ(orv::vlanAdd(200, 6), 0);
    EXPECT_EQ(settings().at(SwitchPort::host).default_tag.vlan_id, 200);
    EXPECT_EQ(settings().at(SwitchPort::host).default_tag.priority, 6);
    EXPECT_EQ(settings().at(SwitchPort::lan).default_tag.vlan_id, 1);
    EXPECT_EQ(settings().at(SwitchPort::pc).default_tag.vlan_id, 1);
    EXPECT_THAT(entry(200), testing::ElementsAre(5, 4, 0, 0));
    EXPECT_THAT(entry(1), testing::ElementsAre(3, 3, 0, 0));
    EXPECT_EQ(orv::vlanDel(200), 0);
    EXPECT_EQ(settings().at(SwitchPort::host).default_tag.vlan_id, 1);
    EXPECT_EQ(settings().vlans.count(200), 0U);
    EXPECT_THAT(entry(1), testing::ElementsAre(7, 7, 0, 0));
  });
}

TEST(Bridge, AMulticastGroupIsAddedToAVlanAndRemovedAgain) {
  on_network([] {
    const host::VlanAddress group{100, {{0x01, 0x00, 0x5E, 0x00, 0x00, 0x0A}}};
    // The first number is the edit, 1 to add and 2 to remove, and the last is the mask of member
    // ports that is stored for the group.
    EXPECT_EQ(call_number("bridgeMcastConfig", {{1}, {100}, shell_text("01:00:5e:00:00:0a"), {3}}),
              0);
    ASSERT_EQ(settings().groups.count(group), 1U);
    EXPECT_EQ(settings().groups.at(group), 3U);
    // Three refusals follow: an unknown edit, the removal of a group that was never added, and an
    // address of only three bytes. The single group must survive them all.
    EXPECT_EQ(call_number("bridgeMcastConfig", {{3}, {100}, shell_text("01:00:5e:00:00:0a"), {3}}),
              -1);
    EXPECT_EQ(call_number("bridgeMcastConfig", {{2}, {100}, shell_text("01:00:5e:00:00:0b"), {0}}),
              -1);
    EXPECT_EQ(call_number("bridgeMcastConfig", {{1}, {100}, shell_text("01:00:5e"), {3}}), -1);
    EXPECT_EQ(settings().groups.size(), 1U);
    EXPECT_EQ(call_number("bridgeMcastConfig", {{2}, {100}, shell_text("01:00:5e:00:00:0a"), {0}}),
              0);
    EXPECT_TRUE(settings().groups.empty());
  });
}

class BridgeTable : public testing::Test, host::Events {
 protected:
  BridgeTable() { host::report_events_to(this); }
  // Taken back here, so that no later event reaches a fixture that is gone.
  ~BridgeTable() override { host::report_events_to(nullptr); }
  std::string printed;

 private:
  // Text is only ever added, so a test clears printed before the output that it wants to compare.
  void console(std::string_view shown) override { printed += shown; }
};

TEST_F(BridgeTable, TheAddressTableIsShownOnlyWhenTheSwitchIsLoaded) {
  on_network([&] {
    // Drops whatever was shown while the network came up, so that the match is with the dump
    // alone.
    printed.clear();
    EXPECT_EQ(call_number("eswitchCamDump", {}), 0);
    EXPECT_THAT(printed, HasSubstr("port LAN: VLAN 1"));
  });
  printed.clear();
  in_task([] { EXPECT_EQ(call_number("eswitchCamDump", {}), -1); });
  EXPECT_EQ(printed, "");
}

TEST(Bridge, EveryWrapperRefusesWhileTheSwitchIsNotLoaded) {
  in_task([] {
    // Noted before the calls, so that a refusal that still touched the switch would show.
    const std::uint32_t modes = settings().modes;
    for (const char* routine : {"bridgeBcastCtrl", "bridgeMcastAddrLearn", "bridgeMacAuth",
                                "bridgeRsvdMcastFwding", "bridgeMcastFwding"}) {
      // Both values, because setting and clearing a mode must each be refused.
      for (const int value : {0, 1}) {
        EXPECT_EQ(call_number(routine, mode_arguments(routine, value)), -1)
            << routine << ' ' << value;
      }
    }
    EXPECT_EQ(settings().modes, modes);
    EXPECT_EQ(call_number("bridgeMcastConfig", {{1}, {100}, shell_text("01:00:5e:00:00:0a"), {3}}),
              -1);
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::all_modes, 0, 0), -1);
    EXPECT_EQ(orv::bridgeConfig(orv::BridgeSetting::port_enable, 1, 1), -1);
    // The same call succeeds in the VLAN test, so the refusal here comes from the switch not being
    // loaded.
    EXPECT_EQ(orv::bridgeVlanConfig(orv::BridgeEdit::add, 100, 5, 4), -1);
    EXPECT_EQ(orv::bridgeVlanConfig(orv::BridgeEdit::remove, 1, 0, 0), -1);
    EXPECT_EQ(orv::BridgeVlanFwdAllConfig(1, 3, 1), -1);
    EXPECT_EQ(orv::bridgePriorityMap(1, 5, 1), -1);
    EXPECT_EQ(orv::vlanAdd(100, 0), -1);
    EXPECT_EQ(orv::vlanDel(100), -1);
  });
}

TEST_F(BridgeTable, TheSwitchPortsAreDownUntilTheDriverReportsTheirLinks) {
  // The link status outlasts a test, so only a new program shows the state before the driver's
  // first report.
  in_a_new_program([&] {
    in_task([&] {
      EXPECT_EQ(orv::eimLinkConfigShow(0), 0U);
      EXPECT_EQ(orv::eimLinkConfigShow(1), 1U);
      orv::store_phy_status(0xE0E0);
      // The word that was stored comes back unchanged.
      EXPECT_EQ(orv::eimLinkConfigShow(0), 0xE0E0U);
      // Lets other tasks run for two ticks before the printed text is examined.
      port::taskDelay(2);
    });
    EXPECT_THAT(printed, HasSubstr("Port 1(LAN) Link DOWN Port 2(PC) Link DOWN "));
  });
}

TEST_F(BridgeTable, ThePcSideClientsAreListedOnceEachInTheOrderTheyCame) {
  // The list also outlasts a test, so its state at the start can be seen only in a new program.
  in_a_new_program([&] {
    in_task(
        [&] { EXPECT_FALSE(call_routine("get_first_maclist", {})->text) << "none at the start"; });
  });
  in_task([&] {
    const base::MacAddress first{{0x02, 0, 0, 0, 0, 0xAA}};
    const base::MacAddress second{{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};
    // Clients may remain from an earlier test in the same program, so the list is emptied before
    // anything is counted.
    call_routine("mac_list_alldelete", {});
    EXPECT_FALSE(call_routine("get_first_maclist", {})->text);
    EXPECT_TRUE(orv::mac_list_addone(first));
    EXPECT_TRUE(orv::mac_list_addone(second));
    // A client that is already listed is refused and keeps its place, so the printed list has two
    // rows and not three.
    EXPECT_FALSE(orv::mac_list_addone(first));
    EXPECT_TRUE(orv::mac_list_is_exist(second));
    // Here the address is twelve plain digits, while the printed list splits it into two groups of
    // six.
    EXPECT_EQ(call_routine("get_first_maclist", {})->text, "0200000000aa");
    printed.clear();
    call_routine("mac_list_printall", {});
    EXPECT_EQ(printed, "   0: mac = 020000-0000aa\n   1: mac = 0a1b2c-3d4e5f\n");
    call_routine("mac_list_alldelete", {});
    EXPECT_FALSE(orv::mac_list_is_exist(second));
    EXPECT_FALSE(call_routine("get_first_maclist", {})->text);
  });
}

}  // namespace
}  // namespace tests
