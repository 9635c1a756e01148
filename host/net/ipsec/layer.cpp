// The telephone's one policy table: its place in the stack, its timer, and the calls that fill it.
#include "host/net/ipsec/layer.h"

#include "host/net/ipsec/configuration.h"
#include "host/net/net_task.h"
#include "host/net/stack/routes.h"
#include "port/console.h"
#include "port/ipsec.h"
#include "port/shell.h"

namespace host::net::ipsec {
namespace {

/// The last that has started.
enum class Component { none, crypto, provider, ipsec, ike, manual_keys };
// It only rises, by at most one step for each call of start(), and configure() compares it with
// what a call needs. The order of the enumerators is therefore the order of starting.
Component started = Component::none;

// The table's way out. A finished IP packet goes straight to the interface's output, cut to its
// MTU; the route only picks the interface, and without a route the packet is dropped.
void transmit(base::Bytes bytes) {
  const Ipv4Packet packet = parse_ipv4(bytes).value();
  const auto hop = next_hop(packet.destination);
  if (!hop) return;
  netif& link = hop->interface->lwip;
  const ip_addr_t destination = to_lwip(packet.destination);
  for (const Octets& piece : fragment(packet, link.mtu)) {
    link.output(&link, to_pbuf(piece, PBUF_LINK).get(), ip_2_ip4(&destination));
  }
}

void on_timer();

// The table comes first because the configuration is built on it. The alarm only posts on_timer(),
// so the table is not touched from the alarm's own callback.
struct Layer {
  PolicyTable table{transmit};
  Configuration configuration{table};
  Alarm timer{[] { post(on_timer); }};
};

/// Never destroyed, like the task that uses it.
Layer& layer() {
  static auto* const only = new Layer;
  return *only;
}

/// Held around every use of the table, any of which may change what is due next.
class [[nodiscard]] TableLock {
 public:
  // The body runs before lock_ is destroyed, so the alarm is set while the stack is still locked
  // and fits the table as this user left it.
  ~TableLock() {
    if (const auto due = layer().table.next_due()) {
      // Something overdue is set for now, not for a time already past.
      layer().timer.set_at(std::max(*due, now()));
    } else {
      layer().timer.cancel();
    }
  }

 private:
  StackLock lock_;
};

// Leaving the scope sets the alarm again for whatever advance() has left due, which keeps the
// chain going.
void on_timer() {
  const TableLock lock;
  layer().table.advance(now());
}

int start(Component component) {
  // With crypto (1) started, ipsec (3) is refused because 1 + 1 < 3, while provider (2) is taken.
  // Starting an earlier one again succeeds, and max() keeps the later.
  if (static_cast<int>(started) + 1 < static_cast<int>(component))
    return fail(port::Errno::invalid);
  started = std::max(started, component);
  return port::OK;
}

template <Component needed, bool (Configuration::*read)(std::string_view)>
int configure(std::string_view text) {
  const TableLock lock;
  // The reader sees the text only if its component has started. Coming too early and being refused
  // by the reader end in the same errno.
  const bool done = started >= needed && (layer().configuration.*read)(text);
  return done ? port::OK : fail(port::Errno::invalid);
}

bool is_own(std::string_view address) {
  return is_own_address(base::Ipv4Address::parse(address).value_or(base::Ipv4Address{}));
}

void show(Peer& peer) {
  // Indexed by the value of Transform, so the order must match; at() throws for a value without a
  // name. AH and 3DES in a tunnel read "tunnel AH-MD5 ESP-3DES-MD5".
  constexpr std::array kNames{" AH-MD5", " ESP-3DES-MD5", " ESP-NULL-MD5"};
  const Terms& terms = peer.terms();
  std::string suite = terms.suite.mode == Mode::tunnel ? "tunnel" : "transport";
  for (const Transform one : terms.suite.transforms)
    suite += kNames.at(static_cast<std::size_t>(one));
  const auto& [sent, received, refused] = peer.counts();
  port::printf("  %s: %s, %s; %u sent, %u received, %u refused\n", terms.peer.text().c_str(),
               suite.c_str(), peer.has_keys() ? "keyed" : "no keys", sent, received, refused);
}

}  // namespace

bool takes_outgoing(const pbuf& packet) {
  if (!layer().table.attached()) return false;
  const TableLock lock;
  const Octets bytes = to_bytes(packet);
  const auto parsed = parse_ipv4(bytes);
  // What does not parse counts as taken, so it is dropped and does not leave in the clear.
  return !parsed || layer().table.takes_outgoing(*parsed, now());
}

bool takes_incoming(Interface& interface, const Ipv4Packet& packet,
                    void (*deliver)(Interface&, const Ipv4Packet&)) {
  if (!layer().table.attached()) return false;
  const TableLock lock;
  std::optional<Octets> inside;
  const bool taken = layer().table.takes_incoming(packet, now(), inside);
  // Runs with the lock still held. Nothing is inside after IKE, a refused packet or one still
  // short of fragments, yet those count as taken too.
  if (inside) deliver(interface, parse_ipv4(*inside).value());
  return taken;
}

}  // namespace host::net::ipsec

namespace port {

using namespace host::net;
using namespace host::net::ipsec;

int usrCciInit() {
  return start(Component::crypto);
}

int usrCciLoadProvider() {
  return has_algorithms() ? start(Component::provider) : fail(Errno::unavailable);
}

int usrIpsecInit() {
  return start(Component::ipsec);
}

int usrIkeInit() {
  return start(Component::ike);
}

int usrMkmInit() {
  return start(Component::manual_keys);
}

/// Defines a call that hands its text to the configuration, and offers it at the shell.
#define TEXT_CALL(name, component, reader)                                \
  int name(std::string_view text) {                                       \
    return configure<Component::component, &Configuration::reader>(text); \
  }                                                                       \
  SHELL_ROUTINE(name)

// The second argument is the component that must have started. After usrIpsecInit the spd calls
// are heard, but the ike calls wait for usrIkeInit and the mkm calls for usrMkmInit.
TEXT_CALL(ikeSetXform, ike, set_ike_transform);
TEXT_CALL(ikeSetProp, ike, set_ike_proposal);
TEXT_CALL(ikeSetPropAttrib, ike, set_ike_attributes);
TEXT_CALL(ikeAddPeerAuth, ike, add_peer_key);
TEXT_CALL(ikeDeletePeerAuth, ike, delete_peer_key);
TEXT_CALL(spdSetAHXform, ipsec, set_ah_transform);
TEXT_CALL(spdSetESPXform, ipsec, set_esp_transform);
TEXT_CALL(spdSetProp, ipsec, set_proposal);
TEXT_CALL(spdSetPropAttrib, ipsec, set_attributes);
TEXT_CALL(spdSetSA, ipsec, set_suite);
TEXT_CALL(spdAddTunnel, ipsec, add_tunnel);
TEXT_CALL(spdAddTransport, ipsec, add_transport);
TEXT_CALL(spdAddBypass, ipsec, add_bypass);
TEXT_CALL(spdDeletePolicy, ipsec, delete_policies);
TEXT_CALL(mkmAddTransport, manual_keys, add_manual_transport);
TEXT_CALL(mkmSetInboundESP, manual_keys, set_inbound_key);
TEXT_CALL(mkmSetOutboundESP, manual_keys, set_outbound_key);

int ikeSetIfAddr(std::string_view address) {
  if (!is_own(address)) return fail(Errno::address_unavailable);
  return configure<Component::ike, &Configuration::set_ike_address>(address);
}

int mkmCommitAll() {
  const TableLock lock;
  const bool done = started == Component::manual_keys && layer().configuration.commit_manual_keys();
  return done ? OK : fail(Errno::invalid);
}

int ipsecAttachIf(std::string_view address) {
  if (started < Component::ipsec || !is_own(address)) return fail(Errno::invalid);
  const TableLock lock;
  // Until an address is attached, both takes_ functions let every packet by. A second call
  // replaces the address.
  layer().table.attach(*base::Ipv4Address::parse(address));
  return OK;
}

int ipsecDetachIf(std::string_view address) {
  const TableLock lock;
  PolicyTable& table = layer().table;
  // Text that does not parse equals no attached address, so it is refused as well.
  if (table.attached() && table.attached() != base::Ipv4Address::parse(address)) {
    return fail(Errno::invalid);
  }
  // The table refuses while a peer is protected, and the configuration then stays as it is. Once
  // the table has let go and cleared its bypasses, the configuration starts afresh too.
  if (table.detach()) layer().configuration = Configuration(table);
  return OK;
}

void ipsecShow() {
  const TableLock lock;
  PolicyTable& table = layer().table;
  printf("IPsec: %zu protected, %zu bypasses\n", table.peers().size(), table.bypasses().size());
  for (auto& [address, peer] : table.peers()) show(peer);
}

void ipsecShowIf() {
  const auto attached = layer().table.attached();
  printf("IPsec interface: %s\n", attached ? attached->text().c_str() : "none");
}

SHELL_ROUTINE(ikeSetIfAddr);
SHELL_ROUTINE(mkmCommitAll);
SHELL_ROUTINE(ipsecAttachIf);
SHELL_ROUTINE(ipsecDetachIf);
SHELL_ROUTINE(ipsecShow);
SHELL_ROUTINE(ipsecShowIf);

}  // namespace port
