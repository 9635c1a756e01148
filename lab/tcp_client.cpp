// A TCP connection from a host of the lab, for talking to a telephone's servers.
#include "lab/tcp_client.h"

namespace lab {
namespace {

enum Flag : std::uint8_t { kFin = 0x01, kSyn = 0x02, kReset = 0x04, kPush = 0x08, kAck = 0x10 };

constexpr std::uint16_t kFirstFreePort = 49152;
// The addresses, protocol and length that TCP's checksum covers, although they are not part of the
// segment.
constexpr std::size_t kPseudoHeader = 12;
constexpr std::size_t kHeader = 20;
// The size TCP assumes over IPv4 when no other is announced; `transmit` writes no options.
constexpr std::size_t kLargestSegment = 536;
constexpr std::uint16_t kWindow = 0xFFFF;

}  // namespace

// The low 14 bits of `kFirstFreePort` are zero, so the bitwise or adds the host's counter while
// that stays below 16384: a count of 3 gives port 49155.
TcpClient::TcpClient(IpHost& host, base::Endpoint server)
    : host_(host),
      server_(server),
      port_(static_cast<std::uint16_t>(kFirstFreePort | host.ports_given_++)) {
  // Entered before the SYN goes out, so the host already knows this client when the answer comes.
  host_.tcp_clients_.insert(this);
  transmit(kSyn);
}

// Sends nothing: the peer is unknown until its SYN arrives in `receive`.
TcpClient::TcpClient(IpHost& host, std::uint16_t port)
    : host_(host), port_(port), listening_(true) {
  host_.tcp_clients_.insert(this);
}

TcpClient::~TcpClient() {
  host_.tcp_clients_.erase(this);
}

void TcpClient::send(std::string_view text) {
  // Text given before the connection stands waits here, and `receive` sends it off with an empty
  // `send`.
  unsent_ += text;
  while (connected_ && !unsent_.empty()) {
    // A text of 1200 bytes goes as segments of 536, 536 and 128, without waiting for
    // acknowledgements in between.
    transmit(kAck | kPush, std::string_view(unsent_).substr(0, kLargestSegment));
    unsent_.erase(0, kLargestSegment);
  }
}

void TcpClient::close() {
  if (connected_) transmit(kAck | kFin);
  connected_ = false;
}

void TcpClient::reset() {
  if (connected_) transmit(kReset | kAck);
  connected_ = false;
  ended_ = true;
}

void TcpClient::receive(const IpPacket& packet) {
  base::ByteReader reader(packet.payload);
  const base::Endpoint from{packet.from, reader.be16()};
  const std::uint16_t to_port = reader.be16();
  const std::uint32_t sequence = reader.be32();
  // Skips the acknowledgement number. The upper four bits give the header's length in 32-bit
  // words, so 0x50 means 20 bytes, and the data is found behind any options.
  const std::size_t header_words = reader.skip(4).u8() >> 4U;
  const std::uint8_t flags = reader.u8();
  const base::Bytes data = reader.seek(4 * header_words).rest();
  // Only a SYN without an ACK opens a connection; the first sender becomes the peer, and later
  // SYNs from others are ignored.
  if (listening_ && reader.ok() && to_port == port_ && (flags & (kSyn | kAck)) == kSyn) {
    server_ = from;
    listening_ = false;
    // A SYN takes up one sequence number, though it carries no data.
    next_expected_ = sequence + 1;
    transmit(kSyn | kAck);
    connected_ = true;
    send({});
    return;
  }
  // `reader.ok()` also turns away packets too short for their header.
  if (!reader.ok() || listening_ || from != server_ || to_port != port_ || ended_) return;

  if ((flags & kReset) != 0) {
    ended_ = true;
  } else if ((flags & kSyn) != 0) {
    next_expected_ = sequence + 1;
    connected_ = true;
    transmit(kAck);
    send({});
  } else if (sequence == next_expected_ && (!data.empty() || (flags & kFin) != 0)) {
    // Only the next segment in order gets here; repeated or early ones are dropped unanswered. A
    // bare acknowledgement is not answered either, or two ends could acknowledge each other for
    // ever.
    received_ += base::as_text(data);
    ended_ = (flags & kFin) != 0;
    // The FIN counts as one more: 10 bytes with a FIN advance this by 11.
    next_expected_ += static_cast<std::uint32_t>(data.size()) + (ended_ ? 1 : 0);
    transmit(kAck);
    // Answers with our own FIN, unless `close` has already sent it and cleared `connected_`.
    if (ended_) close();
  }
}

void TcpClient::transmit(std::uint8_t flags, std::string_view data) {
  Frame summed(kPseudoHeader + kHeader + data.size());
  base::ByteWriter writer(summed);
  writer.be32(host_.address().value).be32(server_.address.value).be16(kProtocolTcp);
  writer.be16(static_cast<std::uint16_t>(kHeader + data.size()));
  writer.be16(port_).be16(server_.port).be32(next_to_send_).be32(next_expected_);
  // The checksum covers the whole segment, so its place is kept free and filled once the data is
  // written.
  base::ByteWriter checksum(writer.u8(kHeader / 4 << 4U).u8(flags).be16(kWindow).reserve(2));
  writer.be16(0).text(data);
  checksum.be16(internet_checksum(summed));

  // Moves on only after the header has been written with the old number. Like data, a SYN or FIN
  // uses up a number; a bare ACK does not.
  next_to_send_ += static_cast<std::uint32_t>(data.size()) + ((flags & (kSyn | kFin)) != 0 ? 1 : 0);
  const IpPacket packet{host_.header_to({}), host_.address(), server_.address, kProtocolTcp,
                        base::Bytes(summed).subspan(kPseudoHeader)};
  host_.send_to_neighbour(server_.address, to_frame(packet));
}

}  // namespace lab
