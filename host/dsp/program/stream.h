// The RTP of a channel in the voice state, both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/bytes.h"
#include "host/dsp/program/playout.h"
#include "host/dsp/program/profile.h"
#include "host/dsp/program/statistics.h"

namespace host::dsp {

/// What identifies the outgoing stream. It outlasts a stay in the voice state.
struct Source {
  /// The first sequence number and timestamp are as random as the SSRC, being taken from it.
  Source(std::uint32_t id, Position start)
      : ssrc(id),
        sequence(id & 0xFFFFU),
        timestamp_offset(id - static_cast<std::uint32_t>(start)) {}

  std::uint32_t ssrc;
  std::uint32_t sequence;          ///< The next, with the number of wraps above it.
  std::uint32_t timestamp_offset;  ///< From the sample position.
};

/// Takes a packet for the network; false when there is no room for it.
using PacketSink = std::function<bool(base::Bytes packet)>;

class Stream {
 public:
  /// `source` and `counts` must outlive it.
  Stream(Profile profile, Source& source, Statistics& counts, PacketSink sink);

  /// Takes the samples for the network and gives those from it, from `start` on. The two have one
  /// size and do not cross the end of a frame.
  void exchange(Position start, std::span<const float> outgoing, std::span<float> incoming);

  void receive(base::Bytes packet, Position arrival);

 private:
  void send_frame(Position end);

  Profile profile_;
  Source& source_;
  Statistics& counts_;
  PacketSink sink_;

  Frame outgoing_{};
  Encoder encoder_;
  std::vector<std::uint8_t> packet_;
  std::size_t frames_in_packet_ = 0;
  bool first_packet_ = true;

  Frame incoming_{};
  Playout playout_;
};

}  // namespace host::dsp
