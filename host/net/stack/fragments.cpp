// Cutting packets to a link's size, and joining them again.
#include "host/net/stack/fragments.h"

namespace host::net {
namespace {

constexpr std::size_t kLongestData = 16 * 1024;
constexpr std::size_t kMostPieces = 32;

PacketBytes copy_of(base::Bytes bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<PacketBytes> fragment(const Ipv4Packet& packet, std::size_t mtu) {
  if (packet.bytes.size() <= mtu) return {copy_of(packet.bytes)};
  const std::size_t step = (mtu - kIpv4HeaderSize) / 8 * 8;
  std::vector<PacketBytes> pieces;
  Ipv4Packet header = packet;
  for (base::ByteReader in(packet.data()); in.remaining() != 0;) {
    header.fragment_offset = in.position();
    header.more_fragments = in.remaining() > step;
    pieces.push_back(write_ipv4(header, in.bytes(std::min(step, in.remaining()))));
  }
  return pieces;
}

std::optional<PacketBytes> Reassembly::add(const Ipv4Packet& piece) {
  const std::size_t end = piece.fragment_offset + piece.data().size();
  if (end > kLongestData) return std::nullopt;
  if (!piece.is_fragment) return copy_of(piece.bytes);

  if (piece.identification != identification_ || piece.protocol != protocol_ ||
      piece.source != source_ || pieces_.size() == kMostPieces) {
    *this = {};
    identification_ = piece.identification;
    protocol_ = piece.protocol;
    source_ = piece.source;
  }
  pieces_[piece.fragment_offset] = copy_of(piece.data());
  if (!piece.more_fragments) size_ = end;

  PacketBytes data;
  for (const auto& [offset, bytes] : pieces_) {
    if (offset != data.size()) return std::nullopt;
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  if (size_ != data.size()) return std::nullopt;
  *this = {};
  Ipv4Packet header = piece;
  header.fragment_offset = 0;
  header.more_fragments = false;
  return write_ipv4(header, data);
}

}  // namespace host::net
