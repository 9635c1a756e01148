// The IP stack's interfaces.
#include "host/net/stack/interface.h"

#include <lwip/etharp.h>
#include <lwip/ethip6.h>

#include <utility>

#include "host/net/drivers/end_device.h"
#include "host/net/net_task.h"
#include "host/net/stack/packet_path.h"
#include "port/network.h"

namespace host::net {
namespace {

std::string name_of(std::string_view device, int unit) {
  return std::string(device) + std::to_string(unit);
}

err_t send_frame(netif* lwip, pbuf* frame) {
  return Interface::of(*lwip).device->send(to_bytes(*frame)) == port::OK ? ERR_OK : ERR_IF;
}

err_t set_up_ethernet(netif* lwip) {
  std::ranges::copy(Interface::of(*lwip).device->address().bytes, lwip->hwaddr);
  lwip->hwaddr_len = ETH_HWADDR_LEN;
  lwip->mtu = kEthernetMtu;
  lwip->mtu6 = kEthernetMtu;
  // The link counts as up throughout: with the cable out, frames are simply lost.
  lwip->flags = NETIF_FLAG_BROADCAST | NETIF_FLAG_ETHARP | NETIF_FLAG_ETHERNET | NETIF_FLAG_MLD6 |
                NETIF_FLAG_LINK_UP;
  lwip->output = send_ipv4;
  lwip->output_ip6 = ethip6_output;
  lwip->linkoutput = send_frame;
  return ERR_OK;
}

err_t set_up_point_to_point(netif* lwip) {
  lwip->mtu = kEthernetMtu;
  lwip->flags = NETIF_FLAG_LINK_UP;
  lwip->output = send_ipv4;
  return ERR_OK;
}

constexpr base::Ipv4Address class_mask(base::Ipv4Address address) {
  if (address.octet(0) < 128) return {255, 0, 0, 0};
  if (address.octet(0) < 192) return {255, 255, 0, 0};
  return {255, 255, 255, 0};
}

}  // namespace

std::list<Interface>& interfaces() {
  // Never destroyed, since lwIP points into it to the last.
  static auto* const attached = new std::list<Interface>;
  return *attached;
}

Interface* find_interface(std::string_view name) {
  const auto found = std::ranges::find(interfaces(), name, &Interface::name);
  return found == interfaces().end() ? nullptr : &*found;
}

bool is_own_address(base::Ipv4Address address) {
  return !address.is_any() && std::ranges::count(interfaces(), address, &Interface::address) != 0;
}

Interface& attach_point_to_point(std::string_view name, std::function<void(base::Bytes)> send) {
  const StackLock lock;
  Interface& interface = interfaces().emplace_back(Interface{std::string(name)});
  interface.send_to_peer = std::move(send);
  netif_add_noaddr(&interface.lwip, &interface, set_up_point_to_point, netif_input);
  netif_set_up(&interface.lwip);
  port::ifMaskSet(name, base::Ipv4Address::broadcast());
  return interface;
}

void power_off_interfaces() {
  for (Interface& interface : interfaces()) netif_remove(&interface.lwip);
  interfaces().clear();
}

void detach_interface(const port::EndDevice& device) {
  const StackLock lock;
  const auto found = std::ranges::find(interfaces(), &device, &Interface::device);
  if (found == interfaces().end()) return;
  netif_remove(&found->lwip);
  interfaces().erase(found);
}

}  // namespace host::net

namespace port {

using namespace host::net;

int ipAttach(std::string_view device, int unit) {
  EndDevice* const end = endFindByName(device, unit);
  if (end == nullptr) return fail(Errno::invalid_id);
  if (end->ip_stack) return OK;

  const StackLock lock;
  Interface& interface = interfaces().emplace_back(Interface{name_of(device, unit), end});
  netif_add_noaddr(&interface.lwip, &interface, set_up_ethernet, netif_input);
  netif_set_up(&interface.lwip);
  end->ip_stack = [&interface](base::Bytes frame) { receive_frame(interface, frame); };
  return OK;
}

int usrNetIpv6Attach(std::string_view device, int unit) {
  Interface* const interface = find_interface(name_of(device, unit));
  if (interface == nullptr) return fail(Errno::invalid_id);
  if (std::exchange(interface->has_ipv6, true)) return OK;

  const StackLock lock;
  netif_create_ip6_linklocal_address(&interface->lwip, /*from_mac_48bit=*/1);
  interface->lwip.ip6_autoconfig_enabled = 1;
  interface->lwip.rs_count = LWIP_ND6_MAX_MULTICAST_SOLICIT;
  return OK;
}

int ifAddrSet(std::string_view name, base::Ipv4Address address) {
  Interface* const interface = find_interface(name);
  if (interface == nullptr) return fail(Errno::invalid_id);
  if (interface->mask().is_any() && !address.is_any()) ifMaskSet(name, class_mask(address));

  const StackLock lock;
  const ip_addr_t converted = to_lwip(address);
  netif_set_ipaddr(&interface->lwip, ip_2_ip4(&converted));
  return OK;
}

int ifMaskSet(std::string_view name, base::Ipv4Address mask) {
  Interface* const interface = find_interface(name);
  if (interface == nullptr) return fail(Errno::invalid_id);

  const StackLock lock;
  const ip_addr_t converted = to_lwip(mask);
  netif_set_netmask(&interface->lwip, ip_2_ip4(&converted));
  return OK;
}

std::optional<base::Ipv4Address> ifAddrGet(std::string_view name) {
  const Interface* const interface = find_interface(name);
  return interface != nullptr ? std::optional(interface->address()) : std::nullopt;
}

std::optional<base::Ipv4Address> ifMaskGet(std::string_view name) {
  const Interface* const interface = find_interface(name);
  return interface != nullptr ? std::optional(interface->mask()) : std::nullopt;
}

void arpFlush() {
  const StackLock lock;
  for (Interface& interface : interfaces()) etharp_cleanup_netif(&interface.lwip);
}

}  // namespace port
