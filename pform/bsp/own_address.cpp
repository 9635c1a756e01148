// The telephone's own addresses on the WAN side.
#include "pform/bsp/own_address.h"

#include "pform/application/core/main_mcb.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/mac_address.h"
#include "pform/bsp/network_attach.h"
#include "port/console.h"
#include "port/network.h"
#include "port/shell.h"

namespace orv {
namespace {

bool is_nat_type() {
  return ORV77XX_get_network_type() == NETWORK_TYPE_NAT;
}

bool ppp_stands_in() {
  return main_mcb.mcb_ppp_up && app_get_network_mode() == NETWORK_MODE_PPPD;
}

}  // namespace

const char* wan_interface_name() {
  return is_nat_type() ? "cpmac0" : "esw3";
}

std::optional<base::Ipv4Address> hwu_get_ip_address() {
  if (!ppp_stands_in()) return port::ifAddrGet(wan_interface_name());
  if (ppp_get_ifName().empty()) return std::nullopt;
  port::printf("PPP: get_ip()\n");
  return nwx_inet_addr(ppp_get_localAddr());
}

std::optional<base::Ipv4Address> hwu_get_netmask() {
  if (!ppp_stands_in()) return port::ifMaskGet(wan_interface_name());
  if (ppp_get_ifName().empty()) return std::nullopt;
  port::printf("PPP: get_netmask()\n");
  return base::Ipv4Address::broadcast();
}

base::Ipv4Address hwu_get_gateway_ip_address() {
  if (ppp_stands_in()) {
    port::printf("PPP: get_gateway()\n");
    return ppp_get_ifName().empty() ? base::Ipv4Address{} : nwx_inet_addr(ppp_get_remoteAddr());
  }
  const auto boot_line = QxabootStringToSturct(wan_interface_name());
  return nwx_inet_addr(boot_line ? boot_line->gateway.view() : "");
}

base::MacAddress hwu_get_mac_address() {
  return sysEnetAddrGet(is_nat_type() ? kLanMacUnit : kSwitchUnit);
}

int hwu_set_mac_address(std::string_view text) {
  return sys_setenv("HWA_0", text);
}

SHELL_ROUTINE(hwu_set_mac_address);

}  // namespace orv
