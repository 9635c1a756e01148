// Which packets pass, and what changes in them.
#include "host/net/nat/translator.h"

#include "host/net/nat/ftp_lines.h"

namespace host::net::nat {
namespace {

using namespace std::chrono_literals;

// Clear of the telephone's own services below, and of the ports that its stack picks above.
constexpr std::uint16_t kFirstPort = 20000;
constexpr std::uint16_t kPorts = 20000;
constexpr std::uint16_t kFirstUnprivilegedPort = 1024;

// RFC 4787, 5382 and 5508 give the least for each.
constexpr Time kEchoLife = 1min;
constexpr Time kUdpLife = 5min;
constexpr Time kOpenTcpLife = 124min;
constexpr Time kPassingTcpLife = 4min;

constexpr std::size_t kSequenceField = 4;
constexpr std::size_t kAcknowledgementField = 8;
constexpr std::size_t kLeastTcpHeader = 20;
enum TcpFlag : unsigned { kFin = 0x01, kSyn = 0x02, kReset = 0x04, kAck = 0x10 };
enum TcpOption : std::uint8_t { kEndOfOptions = 0, kNoOperation = 1, kSegmentSize = 2 };

struct TcpHeader {
  std::uint32_t sequence = 0;
  std::uint32_t acknowledgement = 0;
  std::size_t size = 0;
  unsigned flags = 0;

  [[nodiscard]] bool opens() const { return (flags & (kSyn | kAck | kReset)) == kSyn; }
};

/// All zero for another protocol; nothing for a TCP header that is cut short.
std::optional<TcpHeader> tcp_header(const PacketView& view) {
  if (view.protocol() != Protocol::tcp) return TcpHeader{};
  base::ByteReader in(view.transport());
  const TcpHeader header{in.seek(kSequenceField).be32(), in.be32(),
                         static_cast<std::size_t>(in.u8() >> 4U) * 4, in.u8()};
  if (header.size < kLeastTcpHeader || !in.seek(header.size).ok()) return std::nullopt;
  return header;
}

/// Spares both ends the fragments, and the lost "too big" errors, of a link with a smaller MTU.
void clamp_segment_size(const PacketView& view, const TcpHeader& tcp, std::size_t mtu) {
  if ((tcp.flags & kSyn) == 0) return;
  const auto most = static_cast<std::uint16_t>(mtu - kIpv4HeaderSize - kLeastTcpHeader);
  base::ByteReader in(view.transport().first(tcp.size));
  in.seek(kLeastTcpHeader);
  for (std::uint8_t kind = in.u8(); kind != kEndOfOptions; kind = in.u8()) {
    if (kind == kNoOperation) continue;
    const std::size_t length = in.u8();
    const std::size_t offset = in.position();
    const base::Bytes value = in.bytes(length - 2);
    if (kind == kSegmentSize && base::ByteReader(value).be16() > most) view.set16(offset, most);
  }
}

void keep_alive(Session& session, const TcpHeader& tcp, Time now) {
  session.ending = (session.ending && !tcp.opens()) || (tcp.flags & (kFin | kReset)) != 0;
  if (session.protocol == Protocol::tcp) {
    const bool open = session.heard_in && session.heard_out && !session.ending;
    session.expires = now + (open ? kOpenTcpLife : kPassingTcpLife);
  } else {
    session.expires = now + (session.protocol == Protocol::udp ? kUdpLife : kEchoLife);
  }
}

bool is_later(std::uint32_t number, std::uint32_t than) {
  return static_cast<std::int32_t>(number - than) > 0;
}

std::uint32_t shift_of(const SequenceShift& shift, std::uint32_t own_number) {
  const bool behind_change = shift.changed_at && is_later(own_number, *shift.changed_at);
  return static_cast<std::uint32_t>(behind_change ? shift.after : shift.before);
}

void note_growth(SequenceShift& shift, std::uint32_t sequence, std::int32_t growth) {
  // A segment that is sent again has been counted.
  if (growth == 0 || (shift.changed_at && !is_later(sequence, *shift.changed_at))) return;
  shift = {sequence, shift.after, shift.after + growth};
}

}  // namespace

bool Translator::outward(PacketBytes& packet, const Outside& outside) {
  std::optional<PacketView> view = PacketView::of(packet);
  if (!view) return false;
  if (view->is_icmp_error()) return error_outward(*view, outside);
  const Protocol protocol = view->protocol();
  const auto tcp = tcp_header(*view);
  if (!tcp || (protocol == Protocol::icmp && !view->is_echo(End::source))) return false;

  const base::Endpoint local = view->end(End::source);
  const base::Endpoint remote = view->end(End::destination);
  if (protocol == Protocol::tcp && remote.port == 0) return false;
  if (protocol == Protocol::tcp && (remote.port == ftp_port || local.port == ftp_port)) {
    const std::size_t size = packet.size();
    if (const Session* control = sessions_.from_inside(protocol, local, remote, outside.now)) {
      if (!help_ftp(packet, *control, outside)) return false;
    }
    // Looked up again, since the helper's new session may have taken its place.
    Session* const control = sessions_.from_inside(protocol, local, remote, outside.now);
    const auto growth = static_cast<std::int32_t>(packet.size() - size);
    if (control != nullptr) note_growth(control->shift, tcp->sequence, growth);
    view = PacketView::of(packet);
  }

  Session* session = sessions_.from_inside(protocol, local, remote, outside.now);
  if (session == nullptr) {
    if (protocol == Protocol::tcp && !tcp->opens()) return false;
    session = &sessions_.add({protocol, local, remote, global_port_for(protocol, local)});
  }
  if (tcp->opens()) session->shift = {};
  session->heard_out = true;
  keep_alive(*session, *tcp, outside.now);

  view->set_end(End::source, {outside.address, session->global_port});
  clamp_segment_size(*view, *tcp, outside.mtu);
  if (session->shift.changed_at) {
    view->set32(kSequenceField, tcp->sequence + shift_of(session->shift, tcp->sequence));
  }
  return true;
}

bool Translator::inward(PacketBytes& packet, const Outside& outside) {
  const std::optional<PacketView> view = PacketView::of(packet);
  if (!view) return false;
  if (view->is_icmp_error()) return error_inward(*view, outside);
  const auto tcp = tcp_header(*view);
  if (!tcp || (view->protocol() == Protocol::icmp && !view->is_echo(End::destination)))
    return false;

  Session* session = sessions_.from_outside(view->protocol(), view->end(End::destination).port,
                                            view->end(End::source), outside.now);
  if (session == nullptr && (view->protocol() == Protocol::udp || tcp->opens())) {
    session = admit(*view, outside.now);
  }
  if (session == nullptr) return false;
  session->heard_in = true;
  keep_alive(*session, *tcp, outside.now);

  view->set_end(End::destination, session->local);
  clamp_segment_size(*view, *tcp, outside.mtu);
  if (const SequenceShift& shift = session->shift; shift.changed_at && (tcp->flags & kAck) != 0) {
    const std::uint32_t own_number =
        tcp->acknowledgement - static_cast<std::uint32_t>(shift.before);
    view->set32(kAcknowledgementField, tcp->acknowledgement - shift_of(shift, own_number));
  }
  return true;
}

/// A conversation that begins outside needs a static map, or an invitation by FTP.
Session* Translator::admit(const PacketView& view, Time now) {
  const Protocol protocol = view.protocol();
  const base::Endpoint remote = view.end(End::source);
  const std::uint16_t port = view.end(End::destination).port;

  std::optional<base::Endpoint> local;
  if (const auto map = static_maps_.find({protocol, port});
      static_maps_enabled && map != static_maps_.end()) {
    local = map->second;
  } else if (const Session* invited = sessions_.from_outside(protocol, port, {remote.address}, now);
             invited != nullptr && protocol == Protocol::tcp) {
    local = invited->local;
    sessions_.remove(*invited);
  }
  return local ? &sessions_.add({protocol, *local, remote, port}) : nullptr;
}

// An error passes only when it is about a session's own packet, and it keeps no session alive.

bool Translator::error_outward(const PacketView& error, const Outside& outside) {
  const auto quoted = error.quoted();
  if (!quoted || !error.has_right_sum()) return false;
  const Session* const session = sessions_.from_inside(
      quoted->protocol(), quoted->end(End::destination), quoted->end(End::source), outside.now);
  if (session == nullptr || session->remote.address != error.end(End::destination).address) {
    return false;
  }
  quoted->set_end(End::destination, {outside.address, session->global_port});
  error.set_end(End::source, {outside.address});
  error.sum_again();
  return true;
}

bool Translator::error_inward(const PacketView& error, const Outside& outside) {
  const auto quoted = error.quoted();
  if (!quoted || !error.has_right_sum()) return false;
  const base::Endpoint global = quoted->end(End::source);
  const Session* const session = sessions_.from_outside(quoted->protocol(), global.port,
                                                        quoted->end(End::destination), outside.now);
  if (session == nullptr || global.address != outside.address) return false;
  quoted->set_end(End::source, session->local);
  error.set_end(End::destination, {session->local.address});
  error.sum_again();
  return true;
}

/// Rewrites an invitation to connect, and opens the way for that one connection. Returns false for
/// one that would open the way to another host, or to a service.
bool Translator::help_ftp(PacketBytes& packet, const Session& control, const Outside& outside) {
  const PacketView view = *PacketView::of(packet);
  const base::Bytes header = view.transport().first(tcp_header(view)->size);
  const auto invitation =
      FtpInvitation::read(base::as_text(view.transport().subspan(header.size())));
  if (!invitation) return true;
  const base::Endpoint local = invitation->endpoint;
  // A server that names the global address itself relies on static maps.
  if (local.address == outside.address) return true;
  if (local.address != control.local.address || local.port < kFirstUnprivilegedPort ||
      !view.has_right_sum()) {
    return false;
  }
  const std::uint16_t port = global_port_for(Protocol::tcp, local);
  sessions_.add(
      {Protocol::tcp, local, {control.remote.address}, port, outside.now + kPassingTcpLife});

  PacketBytes segment(header.begin(), header.end());
  const std::string line = invitation->naming({outside.address, port});
  segment.insert(segment.end(), line.begin(), line.end());
  packet = write_ipv4(*parse_ipv4(packet), segment);
  PacketView::of(packet)->sum_again();
  return true;
}

/// A private end keeps one global port for all its peers.
std::uint16_t Translator::global_port_for(Protocol protocol, base::Endpoint local) {
  for (const auto& [global, mapped] : static_maps_) {
    if (static_maps_enabled && global.first == protocol && mapped == local) return global.second;
  }
  if (const auto port = sessions_.port_of(protocol, local)) return *port;
  for (;;) {
    ports_given_ = (ports_given_ + 1) % kPorts;
    const auto port = static_cast<std::uint16_t>(kFirstPort + ports_given_);
    if (!sessions_.uses(protocol, port) && !static_maps_.contains({protocol, port})) return port;
  }
}

}  // namespace host::net::nat
