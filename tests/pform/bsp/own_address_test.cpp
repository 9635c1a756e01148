// Whose addresses the telephone calls its own.
#include "pform/bsp/own_address.h"

#include "pform/application/core/main_mcb.h"
#include "pform/bsp/board_facts.h"
#include "tests/support/on_network.h"

namespace tests {
namespace {

using base::Ipv4Address;

TEST(OwnAddress, APppLinkStandsInForTheInterfaceOnlyWhileItIsUp) {
  on_network([] {
    orv::main_mcb.mcb_network_mode = orv::NETWORK_MODE_PPPD;
    orv::ppp_set_localAddr("10.7.0.2");
    orv::ppp_set_remoteAddr("10.7.0.1");
    EXPECT_EQ(orv::hwu_get_ip_address(), kOwnAddress);
    EXPECT_EQ(orv::hwu_get_netmask(), Ipv4Address(255, 255, 255, 0));
    EXPECT_EQ(orv::hwu_get_gateway_ip_address(), Ipv4Address::broadcast()) << "no boot line";

    orv::main_mcb.mcb_ppp_up = true;
    EXPECT_EQ(orv::hwu_get_ip_address(), std::nullopt) << "the link has no name yet";
    EXPECT_EQ(orv::hwu_get_netmask(), std::nullopt) << "the link has no name yet";
    EXPECT_EQ(orv::hwu_get_gateway_ip_address(), Ipv4Address{}) << "the link has no name yet";
    orv::ppp_set_ifName("ppp0");
    EXPECT_EQ(orv::hwu_get_ip_address(), Ipv4Address(10, 7, 0, 2));
    EXPECT_EQ(orv::hwu_get_netmask(), Ipv4Address::broadcast());
    EXPECT_EQ(orv::hwu_get_gateway_ip_address(), Ipv4Address(10, 7, 0, 1));

    // In any other network mode the interface's own addresses stand.
    orv::main_mcb.mcb_network_mode = orv::NETWORK_MODE_DHCP;
    EXPECT_EQ(orv::hwu_get_ip_address(), kOwnAddress);
    EXPECT_EQ(orv::hwu_get_netmask(), Ipv4Address(255, 255, 255, 0));
  });
}

// The WAN side is the switch's host port in the switch type and the first MAC in the NAT type,
// which this processor does not have.
TEST(OwnAddress, AreThoseOfTheInterfaceOfTheNetworkType) {
  on_network([] {
    orv::main_mcb.mcb_network_mode = orv::NETWORK_MODE_STATIC;
    orv::main_mcb.mcb_ppp_up = false;
    EXPECT_EQ(orv::hwu_get_ip_address(), kOwnAddress);
    orv::ORV77XX_set_network_type(orv::NETWORK_TYPE_NAT);
    EXPECT_EQ(orv::hwu_get_ip_address(), std::nullopt);
    EXPECT_EQ(orv::hwu_get_netmask(), std::nullopt);
    orv::ORV77XX_set_network_type(orv::NETWORK_TYPE_SWITCH);
    EXPECT_EQ(orv::hwu_get_netmask(), Ipv4Address(255, 255, 255, 0));
  });
}

}  // namespace
}  // namespace tests
