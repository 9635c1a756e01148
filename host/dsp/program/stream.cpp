// The RTP of a channel in the voice state, both ways.
#include "host/dsp/program/stream.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace host::dsp {
namespace {

// Carries a channel's sound to and from RTP. On the way out, exchange fills outgoing_ piece by
// piece, and send_frame encodes each full frame and hands over a packet once it holds enough of
// them. On the way in, receive sorts and counts packets and puts the voice into playout_, from
// which exchange draws one frame at each frame boundary. The sequence and timestamp offset live in
// the Source, so a later Stream with the same Source continues the numbering.
constexpr std::size_t kHeaderSize = 12;
constexpr unsigned kVersionMask = 0xC0;
constexpr unsigned kVersion2 = 0x80;
constexpr unsigned kPadding = 0x20;
constexpr unsigned kExtension = 0x10;
constexpr unsigned kContributorsMask = 0x0F;
constexpr unsigned kMarker = 0x80;

struct RtpPacket {
  std::uint8_t payload_type;
  std::uint16_t sequence;
  std::uint32_t timestamp;
  std::uint32_t ssrc;
  base::Bytes payload;
};

std::optional<RtpPacket> parse_rtp(base::Bytes bytes) {
  base::ByteReader in(bytes);
  const unsigned flags = in.u8();
  // The braces guarantee evaluation from left to right, so the fields are read in the order of the
  // header.
  RtpPacket packet{static_cast<std::uint8_t>(in.u8() & ~kMarker), in.be16(), in.be32(), in.be32()};
  in.skip(4 * (flags & kContributorsMask));
  // The length counts words of four bytes after the extension's own header: a length of 3 skips 12
  // bytes more.
  if ((flags & kExtension) != 0) in.skip(4U * in.skip(2).be16());
  if (!in.ok() || (flags & kVersionMask) != kVersion2) return std::nullopt;
  // The last byte of the padding tells its length, itself included.
  const std::size_t padding = (flags & kPadding) != 0 ? bytes.back() : 0;
  // Playout::fetch has room for kMaxPayload bytes and no more, so longer payloads stop here.
  if (padding > in.remaining() || in.remaining() > Playout::kMaxPayload) return std::nullopt;
  packet.payload = in.bytes(in.remaining() - padding);
  return packet;
}

}  // namespace

// The encoder reads profile_, not the parameter, which has been moved from by then; profile_ must
// therefore stay declared before encoder_.
Stream::Stream(Profile profile, Source& source, Statistics& counts, PacketSink sink)
    : profile_(std::move(profile)),
      source_(source),
      counts_(counts),
      sink_(std::move(sink)),
      encoder_(profile_.entries.front().codec),
      packet_(kHeaderSize) {}

void Stream::exchange(Position start, std::span<const float> outgoing, std::span<float> incoming) {
  const std::size_t offset = start % kFrameSize;
  // Only the piece that opens a frame draws from the playout, however the frame is divided. A
  // stream that starts within a frame gives silence until the next boundary.
  if (offset == 0) {
    ++counts_.frames;
    if (!playout_.next_frame(incoming_)) ++counts_.concealed_frames;
    counts_.rx_level.add(incoming_);
  }
  std::copy_n(incoming_.begin() + offset, incoming.size(), incoming.begin());
  std::ranges::transform(outgoing, outgoing_.begin() + offset, saturate);
  if (offset + outgoing.size() == kFrameSize) send_frame(start + std::ssize(outgoing));
}

void Stream::send_frame(Position end) {
  const Profile::Entry& entry = profile_.entries.front();
  counts_.tx_level.add(outgoing_);
  encoder_.encode(outgoing_, packet_);
  if (++frames_in_packet_ < entry.frames_per_packet) return;

  // The number is used up even if the sink refuses the packet, so the far end sees an overflow as
  // a loss.
  counts_.tx_sequence = source_.sequence++;
  // The timestamp is that of the packet's first sample: with two frames, it lies two frames before
  // `end`.
  counts_.tx_timestamp =
      static_cast<std::uint32_t>(end - frames_in_packet_ * kFrameSize) + source_.timestamp_offset;
  base::ByteWriter(packet_)
      .u8(kVersion2)
      .u8(entry.payload_type | (std::exchange(first_packet_, false) ? kMarker : 0))
      .be16(counts_.tx_sequence & 0xFFFFU)
      .be32(counts_.tx_timestamp)
      .be32(source_.ssrc);
  if (sink_(packet_)) {
    ++counts_.tx_packets;
    counts_.tx_octets += packet_.size() - kHeaderSize;
  } else {
    ++counts_.tx_overflows;
  }
  // Drops the payload but keeps room for the next header, behind which the encoder's output goes.
  packet_.resize(kHeaderSize);
  frames_in_packet_ = 0;
}

void Stream::receive(base::Bytes packet, Position arrival) {
  const std::optional<RtpPacket> rtp = parse_rtp(packet);
  if (!rtp) {
    ++counts_.rx_bad_headers;
    return;
  }
  // A packet that cannot be played has still not been lost.
  if (counts_.reception.note_packet(rtp->ssrc, rtp->sequence)) playout_.restart();
  ++counts_.rx_packets;
  counts_.rx_octets += rtp->payload.size();
  counts_.rx_timestamp = rtp->timestamp;

  const std::optional<Codec> codec = profile_.codec_of(rtp->payload_type);
  // Tested before the codec, so a payload type that is also in an entry counts as an event.
  if (rtp->payload_type == profile_.event_payload_type) {
    counts_.rx_kind = PacketKind::event;
    ++counts_.rx_event_packets;
  } else if (!codec) {
    ++counts_.rx_bad_payload_types;
  } else if (samples_in(*codec, rtp->payload) == 0) {
    counts_.rx_kind = PacketKind::silence;
    ++counts_.rx_silence_packets;
  } else {
    counts_.rx_kind = PacketKind::voice;
    ++counts_.rx_voice_packets;
    counts_.reception.note_timing(rtp->timestamp, arrival);
    playout_.put(rtp->timestamp, *codec, rtp->payload);
  }
}

}  // namespace host::dsp
