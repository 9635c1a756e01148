// The notices that the application takes from inside the IP stack.
#include "pform/application/network/stack_hooks.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/router.h"
#include "pform/application/network/pppoe/old_session.h"
#include "port/network.h"
#include "port/ppp.h"

namespace orv {
namespace {

void pppOEReceive(base::MacAddress source, std::uint16_t session) {
  DESTINATION_MAC = source;
  PPPoE_Session = session;
}

void build_ip_ppp_accepted_parameters(std::string_view interface, base::Ipv4Address local,
                                      base::Ipv4Address remote) {
  ppp_set_ifName(interface);
  ppp_set_remoteAddr(remote.text());
  ppp_set_localAddr(local.text());
}

/// A server that is not named this time stays as it was.
void build_dns_addr_accepted_parameters(base::Ipv4Address primary, base::Ipv4Address secondary) {
  if (!primary.is_any()) ppp_set_dns1(primary.text());
  if (!secondary.is_any()) ppp_set_dns2(secondary.text());
}

}  // namespace

void stack_hooks_install() {
  // A notice that the main task has no room for is lost; the station's next ARP brings another.
  port::arpConflictHookSet([](base::MacAddress other_station) {
    cm_send_to_network_message(NETWORK_EVENT_IP_CONFLICT, 0, 0, other_station.text());
  });
  port::pppHooksSet({.frame = pppOEReceive,
                     .addresses = build_ip_ppp_accepted_parameters,
                     .name_servers = build_dns_addr_accepted_parameters});
}

}  // namespace orv
