// NAT's configuration, and forwarding between its two interfaces.
#include "host/net/nat/layer.h"

#include <algorithm>
#include <array>
#include <string>

#include "host/kernel/simulation.h"
#include "host/net/nat/translator.h"
#include "host/net/net_task.h"
#include "host/net/stack/routes.h"
#include "port/nat.h"
#include "port/shell.h"

namespace host::net::nat {
namespace {

// Reads NAT's settings from text and decides for each arriving packet whether it is delivered
// here, translated and sent out of the other interface, or dropped. One configuration and one
// translator serve all calls, and natInit() replaces both, so static entries and the FTP port must
// be set after it. route() looks up the local and the global side for each packet, has fragments
// joined on the side they came from, and lets the translator rewrite the whole packet before
// forward() sends it.
struct Side {
  bool enabled = false;
  std::string interface;
  std::string type;
  Reassembly reassembly{};
};

struct Configuration {
  bool enabled = false;
  bool static_entries = false;
  std::array<Side, 2> sides;

  // The first side of that type, or null. The pointer leads into this object, so it does not
  // outlive it.
  Side* side_of_type(std::string_view type) {
    auto* const found = std::ranges::find(sides, type, &Side::type);
    return found != sides.end() ? found : nullptr;
  }
};

// Once this is enabled it has both a local and a global side, since natInit() refuses text without
// them. route() dereferences the two on the strength of that.
Configuration configuration;
Translator translator;

/// What this layer does in one way only: one global address, which is its interface's and answers
/// pings itself; dynamic sessions; nothing from a stranger on the private side. Protocols without
/// ports cannot share an address, so they never pass, and it prints and logs nothing.
constexpr std::string_view kFixedLines[] = {"NAT Single Global Address = enabled",
                                            "NAT Dynamic Global Address = enabled",
                                            "NAT Filter Non Corporate Addresses = enabled",
                                            "NAT Unknown Protocol Filter",
                                            "NAT ICMP Default Address",
                                            "NAT Printf",
                                            "NAT Logging",
                                            "[["};

bool read_line(std::string_view line, Configuration& read) {
  const auto begins_line = [&](std::string_view start) { return line.starts_with(start); };
  // Only the beginning is compared. "NAT Single Global Address = disabled" does not match, goes on
  // to the number below, and is refused because "disabled" is none.
  if (line.empty() || std::ranges::any_of(kFixedLines, begins_line)) return true;

  const std::string_view key = base::trim(base::take_field(line, '='));
  if (key == "NAT" || key == "NAT Static Entries Enabled") {
    (key == "NAT" ? read.enabled : read.static_entries) = base::trim(line) == "enabled";
    return true;
  }
  // From "NAT IP Port Type = 1, global" this takes the 1 and leaves "global" in the line. Only
  // sides 0 and 1 exist.
  const auto number = base::parse_number<std::size_t>(base::trim(base::take_field(line, ',')));
  if (!number || *number >= read.sides.size()) return false;
  Side& side = read.sides[*number];
  const std::string_view value = base::trim(line);
  if (key == "NAT IP Port Enable") {
    side.enabled = value == "enabled";
  } else if (key == "NAT IP Port Interface") {
    side.interface = value;
  } else if (key == "NAT IP Port Type") {
    side.type = value;
  } else {
    return false;
  }
  return true;
}

/// Sends it on, if its way leads out of `exit`.
void forward(PacketBytes& packet, Interface& exit) {
  // Counting comes first, so that the pieces are cut from the packet as count_hop() leaves it.
  if (!PacketView::of(packet)->count_hop()) return;
  const auto parsed = parse_ipv4(packet);
  const auto hop = parsed ? next_hop(parsed->destination) : std::nullopt;
  if (!hop || hop->interface != &exit) return;

  const StackLock lock;
  const ip_addr_t destination = to_lwip(parsed->destination);
  // The packet was made whole on its way in, so it may be larger than this interface can send.
  for (const PacketBytes& piece : fragment(*parsed, exit.lwip.mtu)) {
    exit.lwip.output(&exit.lwip, to_pbuf(piece, PBUF_LINK).get(), ip_2_ip4(&destination));
  }
}

bool is_for_another_host(const Interface& inside, const Interface& outside,
                         base::Ipv4Address destination) {
  constexpr std::uint8_t kLoopback = 127;
  constexpr std::uint8_t kFirstMulticast = 224;
  const std::uint8_t first = destination.octet(0);
  return first != 0 && first != kLoopback && first < kFirstMulticast &&
         !is_own_address(destination) && !inside.reaches(destination) &&
         !outside.is_broadcast(destination);
}

int add_static(Protocol protocol, std::string_view address, std::uint16_t local_port,
               std::uint16_t global_port) {
  const auto host = base::Ipv4Address::parse(address);
  if (!host || local_port == 0 || global_port == 0) return fail(port::Errno::invalid);
  // The entry is stored whether or not static maps are enabled at the moment; the switch is
  // separate.
  translator.add_static(protocol, global_port, {*host, local_port});
  return port::OK;
}

}  // namespace

void route(Interface& interface, const Ipv4Packet& packet,
           void (*deliver)(Interface&, const Ipv4Packet&)) {
  if (!configuration.enabled) return deliver(interface, packet);
  Side& local = *configuration.side_of_type("local");
  Side& global = *configuration.side_of_type("global");
  Interface* const inside = find_interface(local.interface);
  Interface* const outside = find_interface(global.interface);
  if (inside == nullptr || outside == nullptr) return deliver(interface, packet);

  // From outside nobody speaks for a private host, or to the telephone's private address.
  const auto is_private = [&](base::Ipv4Address address) {
    return inside->reaches(address) && !interface.reaches(address);
  };
  if (is_private(packet.source) || is_private(packet.destination)) return;

  const Outside state{outside->address(), outside->lwip.mtu, now()};
  // Without a global address there is nothing to translate to, and packets are then delivered as
  // if NAT were off.
  const bool open = local.enabled && global.enabled && !state.address.is_any();
  if (open && &interface == inside && is_for_another_host(*inside, *outside, packet.destination)) {
    if (!inside->reaches(packet.source) || inside->is_broadcast(packet.source)) return;
    // Only the first fragment carries the ports, so translation waits for the whole packet.
    auto whole = local.reassembly.add(packet);
    if (whole && translator.outward(*whole, state)) forward(*whole, *outside);
  } else if (open && &interface == outside && packet.destination == state.address) {
    auto whole = global.reassembly.add(packet);
    if (!whole) return;
    if (translator.inward(*whole, state)) return forward(*whole, *inside);
    // No session or static entry claimed it, so it is for the telephone itself. It is delivered
    // whole, because its fragments have already gone into the reassembly.
    if (const auto own = parse_ipv4(*whole)) deliver(interface, *own);
  } else {
    deliver(interface, packet);
  }
}

}  // namespace host::net::nat

namespace port {

using namespace host::net::nat;
using host::net::fail;

int natInit(std::string_view text) {
  // Filled apart from the live configuration, so a bad line leaves the running one untouched.
  Configuration read;
  while (!text.empty()) {
    if (!read_line(base::trim(base::take_field(text, '\n')), read)) return fail(Errno::invalid);
  }
  if (read.side_of_type("local") == nullptr || read.side_of_type("global") == nullptr) {
    return fail(Errno::invalid);
  }
  configuration = read;
  translator = {};
  // The switch lives in the translator, so it has to be set after the translator has been
  // replaced.
  return natStaticXlatEnable(read.static_entries);
}

int natFtpInit(std::uint16_t server_port) {
  // Refused until natInit() has enabled NAT; a later natInit() resets the port with the rest of
  // the translator.
  if (!configuration.enabled || server_port == 0) return fail(Errno::invalid);
  translator.ftp_port = server_port;
  return OK;
}

int natStaticXlatEnable(bool enable) {
  translator.static_maps_enabled = enable;
  return OK;
}

int natTcpStaticAdd(std::string_view address, std::uint16_t local_port, std::uint16_t global_port) {
  return add_static(Protocol::tcp, address, local_port, global_port);
}

int natUdpStaticAdd(std::string_view address, std::uint16_t local_port, std::uint16_t global_port) {
  return add_static(Protocol::udp, address, local_port, global_port);
}

int natPortEnable(int port_number, bool enable) {
  // A negative number becomes a huge index, so the one comparison below refuses it too.
  const auto index = static_cast<std::size_t>(port_number);
  if (index >= configuration.sides.size()) return fail(Errno::invalid);
  // route() reads this for each packet, so it takes effect with the next one.
  configuration.sides[index].enabled = enable;
  return OK;
}

SHELL_ROUTINE(natPortEnable);

}  // namespace port
