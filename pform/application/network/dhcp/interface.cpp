// What a lease changes: the interface, its routes, its boot line and the settings.
#include "pform/application/network/dhcp/interface.h"

#include <span>

#include "pform/application/core/main_mcb.h"
#include "pform/application/network/dhcp/exchange.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/network_attach.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/network.h"

namespace orv::dhcp {
namespace {

using base::Ipv4Address;

constexpr std::string_view kBootLineError = "QxaBootStringToStruct Error \n";

void delete_routes(const port::BootParams& boot_line) {
  port::ifRouteDelete(wan_interface_name());
  if (const auto gateway = Ipv4Address::parse(boot_line.gateway)) {
    port::routeDelete(port::kDefaultRoute, *gateway);
  }
}

bool add_router(Ipv4Address router) {
  const bool added = port::routeAdd(port::kDefaultRoute, router) == port::OK;
  Xspy(spy_key, SPY_EVENT,
       added ? "DHCPC: Added router %s for destination %s."
             : "DHCPC: Unable to Add router %s for destination %s.",
       router.text().c_str(), port::kDefaultRoute.text().c_str());
  return added;
}

std::span<const Ipv4Address> routers_of(const Terms& terms) {
  return std::span(terms.MY_Routers).first(terms.NumOfRouters);
}

Ipv4Address first_host(const network_data& data) {
  return Ipv4Address((data.gateway.value & data.subnet_mask.value) + 1);
}

}  // namespace

void change_current_ip(const network_data& lease) {
  const char* const interface = wan_interface_name();
  const auto saved = QxabootStringToSturct(interface);
  if (!saved) port::console_write(kBootLineError);
  port::BootParams boot_line = saved.value_or(port::BootParams());

  delete_routes(boot_line);
  port::ifMaskSet(interface, lease.subnet_mask);
  port::ifAddrSet(interface, lease.address);
  if (!lease.gateway.is_any()) port::routeAdd(port::kDefaultRoute, lease.gateway);

  env_set_address("IPA", lease.address);
  env_set_address("SUBNET_MASK", lease.subnet_mask);
  env_set_address("IPA_GATEWAY", lease.gateway);
  if (app_get_pnp_enable()) env_set_address("SYSTEM_IP", lease.call_server);

  boot_line.address = port::BootParams::Field::format("%s:%08x", lease.address.text().c_str(),
                                                      lease.subnet_mask.value);
  boot_line.gateway = lease.gateway.text().view();
  if (QxabootSturctToString(interface, boot_line) == 0) port::console_write(kBootLineError);
}

void reset_current_ip() {
  delete_routes(QxabootStringToSturct(wan_interface_name()).value_or(port::BootParams()));
  port::ifAddrSet(wan_interface_name(), {});
  env_set_address("IPA", {});
  port::printf("DHCP: reset_current_ip...\n");
}

int DHCP_set_Ethernet_route(const Terms& terms) {
  const bool added = std::ranges::any_of(routers_of(terms), add_router);
  return added || add_router(first_host(terms.data)) ? port::OK : port::ERROR;
}

void DHCP_reset_Ethernet_route(const Terms& terms) {
  for (const Ipv4Address router : routers_of(terms)) port::routeDelete(port::kDefaultRoute, router);
  port::ifRouteDelete(wan_interface_name());
  port::arpFlush();
}

}  // namespace orv::dhcp
