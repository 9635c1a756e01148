// PPPoE's discovery and sessions, and the routing between those and the LAN.
#include "lab/concentrator/concentrator.h"

namespace lab {
namespace {

// Lets PPPoE clients on the LAN dial in and passes IPv4 between them and the LAN's other hosts.
// `receive` sorts frames into discovery, session data, IPv4 and ARP. Discovery leads from an offer
// to a session with its own `PppServer`, and packets from either side meet in `route`, which picks
// an open link or a LAN neighbour. Sessions are keyed by id, and several may belong to one client.
// All frames leave through `transmit`, which drops them while the concentrator is not running.
constexpr std::uint16_t kEtherDiscovery = 0x8863;
constexpr std::uint16_t kEtherSession = 0x8864;
constexpr std::uint8_t kVersion1Type1 = 0x11;
constexpr std::size_t kPppoeHeader = 6;
constexpr std::size_t kIpDestinationAt = 16;

enum Code : std::uint8_t {
  kData = 0x00,
  kOffer = 0x07,
  kInitiation = 0x09,
  kRequest = 0x19,
  kConfirmation = 0x65,
  kTermination = 0xA7,
};

enum TagType : std::uint16_t {
  kServiceName = 0x0101,
  kName = 0x0102,
  kHostUniq = 0x0103,
  kCookie = 0x0104,
};

void add_tag(Frame& tags, TagType type, base::Bytes value) {
  const std::size_t at = tags.size();
  tags.resize(at + 4 + value.size());
  base::ByteWriter writer{std::span(tags).subspan(at)};
  writer.be16(type).be16(static_cast<std::uint16_t>(value.size())).bytes(value);
}

}  // namespace

Concentrator::Concentrator(Lan& lan, ConcentratorSetup setup)
    : setup_(std::move(setup)),
      agenda_(lan.agenda()),
      plug_(lan, [this](base::Bytes frame) { receive(frame); }) {}

void Concentrator::drop_sessions() {
  // `sessions()` returns a copy of the ids, which is needed because `end_session` erases from the
  // map.
  for (const std::uint16_t id : sessions()) end_session(id);
}

std::vector<std::uint16_t> Concentrator::sessions() const {
  std::vector<std::uint16_t> ids;
  for (const auto& [id, session] : sessions_) ids.push_back(id);
  return ids;
}

int Concentrator::open_links() const {
  const auto is_open = [](const auto& entry) { return entry.second.ppp.is_open(); };
  return static_cast<int>(std::ranges::count_if(sessions_, is_open));
}

void Concentrator::receive(base::Bytes frame) {
  const auto outer = read_ethernet(frame);
  if (!running_ || !outer) return;
  const bool is_ours = outer->ethernet.destination == mac_;
  // Group frames must pass too, because discovery and ARP requests arrive as broadcasts.
  if (!is_ours && !outer->ethernet.destination.is_group()) return;
  if (outer->type == kEtherDiscovery || outer->type == kEtherSession) receive_pppoe(*outer);
  if (outer->type == kEtherIpv4 && is_ours) route(outer->payload, /*from_lan=*/true);
  if (const auto arp = read_arp(frame)) receive_arp(*arp);
}

void Concentrator::receive_pppoe(const EthernetFrame& frame) {
  base::ByteReader reader(frame.payload);
  const std::uint8_t version = reader.u8();
  const std::uint8_t code = reader.u8();
  const std::uint16_t id = reader.be16();
  // Only the stated length is read, so Ethernet padding after it is ignored.
  const base::Bytes data = reader.bytes(reader.be16());
  if (!reader.ok() || version != kVersion1Type1) return;
  // Data belongs to the session type and every other code to the discovery type; a mismatch is
  // dropped.
  if ((code == kData) != (frame.type == kEtherSession)) return;
  if (id == 0) return receive_discovery(frame.ethernet.source, code, data);

  const auto found = sessions_.find(id);
  // The id alone is not enough: the frame must also come from the client that was granted the
  // session.
  if (found == sessions_.end() || found->second.client != frame.ethernet.source) return;
  // The client has already ended the session, so nothing is sent back. `found` is invalid after
  // this, and the return below keeps it from being used.
  if (code == kTermination) sessions_.erase(found);
  if (code != kData) return;
  PppServer& ppp = found->second.ppp;
  if (const auto packet = ppp.receive(data)) route(*packet, /*from_lan=*/false);
  // Checked after the packet has been routed, because ending the session destroys `ppp`.
  if (ppp.has_ended()) end_session(id);
}

void Concentrator::receive_discovery(base::MacAddress client, std::uint8_t code, base::Bytes tags) {
  std::map<std::uint16_t, base::Bytes> heard;
  base::ByteReader reader(tags);
  while (reader.remaining() != 0) {
    const std::uint16_t type = reader.be16();
    // The values are views into the received frame, and a repeated tag replaces the earlier one.
    heard[type] = reader.bytes(reader.be16());
  }
  if (!reader.ok() || !heard.contains(kServiceName)) return;

  Frame answer;
  add_tag(answer, kServiceName, heard[kServiceName]);
  // The client's own tag goes back unchanged, in the offer and in the confirmation, so that it can
  // match them to its request.
  if (heard.contains(kHostUniq)) add_tag(answer, kHostUniq, heard[kHostUniq]);
  // The cookie is the client's own address.
  if (code == kInitiation) {
    add_tag(answer, kName, base::as_bytes("lab"));
    add_tag(answer, kCookie, client.bytes);
    send_pppoe(client, kOffer, 0, answer);
  } else if (code == kRequest && std::ranges::equal(heard[kCookie], client.bytes)) {
    grant_session(client, answer);
  }
}

void Concentrator::grant_session(base::MacAddress client, const Frame& tags) {
  const std::uint16_t id = next_id_++;
  // A new client gets the number of clients seen before it, and a known one keeps its place. The
  // first has `first_client`, the second the address after it, and redialling gives the same
  // address again.
  const std::uint32_t place = places_.try_emplace(client, places_.size()).first->second;
  const base::Ipv4Address address(setup_.first_client.value + place);
  diallings_.push_back(agenda_.now());
  // Sent before the PPP server exists, so the client knows its session id before any data that
  // carries it.
  send_pppoe(client, kConfirmation, id, tags);
  const auto send = [=, this](base::Bytes data) { send_pppoe(client, kData, id, data); };
  sessions_.emplace(id, Session{client, PppServer(setup_, address, send)});
}

void Concentrator::end_session(std::uint16_t id) {
  // The client's address is read from the session, so this comes before the erase. An unknown id
  // throws.
  send_pppoe(sessions_.at(id).client, kTermination, id, {});
  sessions_.erase(id);
}

void Concentrator::receive_arp(const Arp& arp) {
  // Learnt from requests as well as replies, and stored first so that the waiting packet below
  // finds its destination. `extract` takes that packet out of the map, so it is sent once.
  neighbours_[arp.sender] = arp.sender_mac;
  if (const auto waiting = unresolved_.extract(arp.sender)) route(waiting.mapped(), false);
  if (arp.operation != Arp::Operation::request) return;
  // It also answers for clients with an open link, so that LAN hosts send their packets here.
  if (arp.target != setup_.address && link_to(arp.target) == nullptr) return;
  transmit(to_frame(Arp{{arp.sender_mac, mac_},
                        Arp::Operation::reply,
                        mac_,
                        arp.target,
                        arp.sender_mac,
                        arp.sender}));
}

void Concentrator::route(base::Bytes packet, bool from_lan) {
  base::ByteReader reader(packet);
  const std::size_t size = reader.skip(2).be16();
  const base::Ipv4Address target(reader.seek(kIpDestinationAt).be32());
  // Cuts the packet to the length in its IP header: 28 bytes that came in a 46-byte Ethernet
  // payload go on as 28. A packet shorter than its stated length is dropped.
  const base::Bytes unpadded = reader.seek(0).bytes(size);
  if (!reader.ok()) return;
  if (PppServer* const link = link_to(target)) return link->send_ip(unpadded);
  // LAN traffic for an address without an open link ends here, and is not sent back to the LAN.
  if (from_lan) return;

  if (const auto known = neighbours_.find(target); known != neighbours_.end()) {
    return transmit(to_frame(EthernetFrame{{known->second, mac_}, kEtherIpv4, unpadded}));
  }
  // Holds a copy, because the received bytes do not last until the ARP reply. Only one packet
  // waits for each address, and a later one replaces it.
  unresolved_[target].assign(unpadded.begin(), unpadded.end());
  const EthernetHeader to_all{base::MacAddress::broadcast(), mac_};
  transmit(to_frame(Arp{to_all, Arp::Operation::request, mac_, setup_.address, {}, target}));
}

// A client that redials keeps its address, so two sessions can share one. The search runs from the
// highest id down and skips links that are not open.
PppServer* Concentrator::link_to(base::Ipv4Address address) {
  // The newest, where a client has left an old session behind.
  for (auto entry = sessions_.rbegin(); entry != sessions_.rend(); ++entry) {
    PppServer& ppp = entry->second.ppp;
    if (ppp.is_open() && ppp.client_address() == address) return &ppp;
  }
  return nullptr;
}

void Concentrator::send_pppoe(base::MacAddress client, std::uint8_t code, std::uint16_t id,
                              base::Bytes data) {
  Frame payload(kPppoeHeader + data.size());
  base::ByteWriter writer(payload);
  // The length covers the data alone, without the six header bytes.
  writer.u8(kVersion1Type1).u8(code).be16(id).be16(static_cast<std::uint16_t>(data.size()));
  writer.bytes(data);
  const std::uint16_t type = code == kData ? kEtherSession : kEtherDiscovery;
  transmit(to_frame(EthernetFrame{{client, mac_}, type, payload}));
}

void Concentrator::transmit(const Frame& frame) {
  // While stopped, `drop_sessions` therefore forgets the sessions without telling the clients.
  if (running_) plug_.send(frame);
}

}  // namespace lab
