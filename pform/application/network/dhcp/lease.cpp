// Reading offers and acknowledgements.
#include "pform/application/network/dhcp/lease.h"

#include <algorithm>
#include <bit>
#include <span>

#include "pform/application/network/dhcp/exchange.h"
#include "port/console.h"

namespace orv::dhcp {
namespace {

using base::Ipv4Address;

constexpr std::size_t kMostTimeServers = 5;

void trace(const char* format, Ipv4Address address) {
  Xspy(spy_key, SPY_EVENT, format, address.text().c_str());
}

void trace(const char* text, SpyLevel level = SPY_EVENT) {
  Xspy(spy_key, level, "%s", text);
}

struct AddressList {
  Option option;
  const char* each;
  const char* missing;
};

constexpr AddressList kRouters{Option::routers, "DHCPC: Setting (*) GW Gateway address to: %s",
                               "DHCPC: Missing Gatway IP address"};
constexpr AddressList kTimeServers{Option::time_servers,
                                   "DHCPC: Setting (*) GW Time Server address to: %s",
                                   "DHCPC: Missing TOD server address"};
constexpr AddressList kDnsServers{Option::dns_servers, "DHCPC: Setting (*) GW DNS address to: %s",
                                  "DHCPC: Missing DNS IP address"};

/// Stores as many as there is room for, and returns their number.
std::size_t read_list(const Reply& offer, const AddressList& list, std::span<Ipv4Address> room) {
  const auto data = offer.option(list.option);
  if (!data) trace(list.missing, SPY_MINOR);
  base::ByteReader reader(data.value_or(base::Bytes()));
  std::size_t count = 0;
  for (; count < room.size() && reader.remaining() > 0; ++count) {
    room[count] = Ipv4Address(reader.be32());
    trace(list.each, room[count]);
  }
  return count;
}

Ipv4Address class_mask(const Terms& terms) {
  const std::uint32_t address = terms.data.address.value;
  int bits = 8 * (std::min(std::countl_one(address), 3) + 1);
  if (bits == 32 && terms.NumOfRouters > 0)
    bits = std::countl_zero(address ^ terms.MY_Routers[0].value);
  return Ipv4Address(bits == 0 ? 0 : ~std::uint32_t{0} << static_cast<unsigned>(32 - bits));
}

void read_boot_server(const Reply& offer, network_data& data) {
  if (offer.siaddr().is_any()) {
    trace("DHCPC: Missing TFTP IP address");
  } else {
    data.tftp_server = offer.siaddr();
    trace("DHCPC: Setting (*) GW TFTP Server address to: %s", data.tftp_server);
  }
  const auto file = offer.boot_file();
  if (!file) return trace("DHCPC: Missing TFTP Boot file name");
  data.boot_file = *file;
  Xspy(spy_key, SPY_EVENT, "DHCPC: Setting (*) GW TFTP Boot file: %s", data.boot_file.c_str());
}

void read_time_offset(const Reply& offer, network_data& data) {
  const auto offset = offer.number(Option::time_offset);
  data.time_offset = static_cast<std::int32_t>(offset.value_or(0));
  if (!offset) return trace("DHCPC: Missing UTC Time Offset");
  Xspy(spy_key, SPY_EVENT, "DHCPC: Setting (*) GW UTC Time Offset : %ld", long{data.time_offset});
}

void read_subnet(const Reply& offer, Terms& terms) {
  terms.NumOfRouters = read_list(offer, kRouters, terms.MY_Routers);
  terms.data.gateway = terms.NumOfRouters > 0 ? terms.MY_Routers[0] : Ipv4Address();
  const auto mask = offer.address(Option::subnet_mask);
  terms.data.subnet_mask = mask.value_or(class_mask(terms));
  if (!mask) return trace("DHCPC: Missing Subnet Mask address", SPY_MINOR);
  trace("DHCPC: Setting (*) GW Subnet mask to: %s", *mask);
}

void read_servers(const Reply& offer, network_data& data) {
  std::array<Ipv4Address, kMostTimeServers> time_servers{};
  data.time_server_count = static_cast<std::uint8_t>(read_list(offer, kTimeServers, time_servers));
  std::copy_n(time_servers.begin(), data.time_servers.size(), data.time_servers.begin());
  data.dns_count = static_cast<std::uint32_t>(read_list(offer, kDnsServers, data.dns_servers));

  if (const auto call_server = offer.address(Option::call_server)) {
    data.call_server = *call_server;
    port::printf("DHCPC: Setting (*) Call Server address to: %s\n", call_server->text().c_str());
  } else {
    port::printf("DHCPC: Missing Call Server IP address\n");
  }
}

std::optional<Ipv4Address> tftp_server_of(const Reply& ack) {
  if (!ack.siaddr().is_any()) return ack.siaddr();
  const auto named = ack.address(Option::tftp_server_name);
  return named ? named : ack.address(Option::server_identifier);
}

}  // namespace

bool read_offer(const Reply& offer, Terms& terms) {
  trace("DHCPC: Received DHCP-OFFER");
  terms.data.server = offer.address(Option::server_identifier).value_or(Ipv4Address::broadcast());
  terms.LeaseTime = offer.number(Option::lease_time).value_or(0);
  Xspy(spy_key, SPY_EVENT, "DHCPC: Setting (*) GW Leased time : %u", terms.LeaseTime);
  terms.data.address = offer.yiaddr();
  if (offer.yiaddr().is_any()) {
    trace("DHCPC: Missing GW IP address");
    return false;
  }
  trace("DHCPC: Offered (*) GW IP address to: %s", offer.yiaddr());
  read_boot_server(offer, terms.data);
  read_time_offset(offer, terms.data);
  read_subnet(offer, terms);
  read_servers(offer, terms.data);
  return true;
}

void setDhcpInfo(const Reply& ack, Terms& terms) {
  terms.data.server = ack.address(Option::server_identifier).value_or(terms.data.server);
  terms.LeaseTime = ack.number(Option::lease_time).value_or(terms.LeaseTime);
  terms.RenewTime = ack.number(Option::renewal_time).value_or(terms.LeaseTime / 2);
  terms.RebindTime = ack.number(Option::rebinding_time).value_or(terms.LeaseTime / 8 * 7);
  Xspy(spy_key, SPY_EVENT, "DHCPC: Setting info : RenewTime = %u , RebindTime = %u",
       terms.RenewTime, terms.RebindTime);
}

void read_granted_boot_file(const Reply& ack, Terms& terms) {
  const auto file = ack.boot_file();
  if (!file) return trace("DHCPC: ACK Missing TFTP Boot file name ");
  terms.data.boot_file = *file;
  Xspy(spy_key, SPY_EVENT, "DHCPC: ACK Setting (*) GW TFTP Boot file: %s",
       terms.data.boot_file.c_str());
}

void read_extension(const Reply& ack, const char* stage, network_data& held) {
  const auto remark_if = [stage](bool condition, const char* remark) {
    if (condition) Xspy(spy_key, SPY_EVENT, "DHCPC: %s: %s", stage, remark);
  };
  const auto file = ack.boot_file();
  const auto offset = ack.number(Option::time_offset);
  const auto time_servers = ack.option(Option::time_servers);
  const auto mask = ack.address(Option::subnet_mask);
  remark_if(ack.yiaddr() != held.address, "Another GW IP address");
  remark_if(tftp_server_of(ack) != held.tftp_server, "Another TFTP server IP address");
  remark_if(file && held.boot_file != file->substr(0, decltype(held.boot_file)::capacity()),
            "Another TFTP configuration filename");
  remark_if(!file, "Missing TFTP Boot file name");
  remark_if(!offset, "Missing UTC Time Offset");
  remark_if(!ack.option(Option::routers), "Missing Gatway IP address");
  remark_if(mask && *mask != held.subnet_mask, "Another Subnet Mask");
  remark_if(!time_servers, "Missing TOD server address");

  held.time_offset = static_cast<std::int32_t>(offset.value_or(0));
  held.time_server_count = static_cast<std::uint8_t>(
      std::min(time_servers ? time_servers->size() / 4 : 0, kMostTimeServers));
}

}  // namespace orv::dhcp
