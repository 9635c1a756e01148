// Network routines for a developer at the shell: the name servers, lookups, and a syslog sender.
#include <algorithm>

#include "pform/bsp/own_address.h"
#include "port/bus.h"
#include "port/clock.h"
#include "port/console.h"
#include "port/resolver.h"
#include "port/shell.h"
#include "port/socket.h"

namespace orv {
namespace {

constexpr std::uint16_t kSyslogPort = 514;
constexpr base::Ipv4Address kFreePlace{};

bool nwx_dns_init(std::string_view domain, std::string_view server) {
  const auto address = base::Ipv4Address::parse(server);
  return address && port::resolvInit(*address, domain) == port::OK;
}

bool nwx_add_dns_server(std::uint32_t address) {
  auto params = port::resolvParamsGet();
  if (!params || address == 0) return false;
  auto* const place = std::ranges::find(params->servers, kFreePlace);
  if (place == params->servers.end()) return false;
  *place = base::Ipv4Address(address);
  return port::resolvParamsSet(*params) == port::OK;
}

bool nwx_del_dns_server(std::uint32_t address) {
  auto params = port::resolvParamsGet();
  if (!params || address == 0) return false;
  auto& servers = params->servers;
  const std::span freed(std::remove(servers.begin(), servers.end(), base::Ipv4Address(address)),
                        servers.end());
  std::ranges::fill(freed, kFreePlace);
  return !freed.empty() && port::resolvParamsSet(*params) == port::OK;
}

std::optional<base::FixedText<15>> nwx_dns_get_host_by_name(std::string_view name) {
  const auto host = port::resolvGetHostByName(name);
  return host ? std::optional(host->address.text()) : std::nullopt;
}

std::optional<port::HostName> nwx_dns_get_host_by_addr(std::uint32_t address) {
  const auto host = port::resolvGetHostByAddr(base::Ipv4Address(address));
  return host ? std::optional(host->name) : std::nullopt;
}

/// The shell cannot hold a host's entry, so it gives the name. Returns 0 when there is no entry.
std::uint32_t nwx_get_num_address(std::optional<std::string_view> name) {
  if (!name) return 0;
  const auto host = port::resolvGetHostByName(*name);
  return host ? host->address.value : 0;
}

std::uint32_t nwx_get_name_address(port::Address word) {
  return word != 0 ? port::read32(word) : 0;
}

/// Four numbers with any one character between each two. One above 255 leaves the rest 0.
std::uint32_t parse_ip_addr(std::string_view text) {
  std::uint32_t address = 0;
  for (const unsigned shift : {24U, 16U, 8U, 0U}) {
    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
    const auto octet = base::parse_number<std::uint8_t>(digits);
    if (!octet) break;
    address |= std::uint32_t{*octet} << shift;
    text.remove_prefix(std::min(digits.size() + 1, text.size()));
  }
  return address;
}

std::int64_t nwx_get_ntp_timestamp() {
  return port::clock_gettime().seconds;
}

/// Returns whether the text was sent.
bool sendSyslog(std::string_view text, std::string_view server) {
  const port::ScopedSocket socket(port::SocketType::udp);
  if (!socket.is_open()) {
    port::logMsg("syslog : socket error\n");
    return false;
  }
  const base::Endpoint to{nwx_inet_addr(server), kSyslogPort};
  return port::sendto(socket, base::as_bytes(text), to) != port::ERROR;
}

SHELL_ROUTINE(nwx_dns_init);
SHELL_ROUTINE(nwx_add_dns_server);
SHELL_ROUTINE(nwx_del_dns_server);
SHELL_ROUTINE(nwx_dns_get_host_by_name);
SHELL_ROUTINE(nwx_dns_get_host_by_addr);
SHELL_ROUTINE(nwx_get_num_address);
SHELL_ROUTINE(nwx_get_name_address);
SHELL_ROUTINE(parse_ip_addr);
SHELL_ROUTINE(nwx_get_ntp_timestamp);
SHELL_ROUTINE(sendSyslog);

}  // namespace
}  // namespace orv
