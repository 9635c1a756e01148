// Turns packets that come late, twice, out of order or not at all into a steady flow of frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/dsp/program/codec.h"

struct JitterBuffer_;

namespace host::dsp {

/// Its delay follows the jitter, from one frame on a clean network.
class Playout {
 public:
  /// The longest payload that it takes.
  static constexpr std::size_t kMaxPayload = 1024;

  Playout();
  ~Playout();

  /// The payload stands for at least one sample.
  void put(std::uint32_t timestamp, Codec codec, base::Bytes payload);

  /// Forgets the stream, for one with other timestamps.
  void restart();

  /// Call it once every 10 ms. Returns false when some of the frame had to be made up.
  bool next_frame(Frame& frame);

 private:
  struct Concealer;

  /// Adds to `ready_` what the buffer has for the next `wanted` samples; false when that is
  /// nothing.
  bool fetch(std::size_t wanted);
  void conceal(std::size_t count);

  std::unique_ptr<JitterBuffer_, void (*)(JitterBuffer_*)> buffer_;
  std::unique_ptr<Concealer> concealer_;
  Decoder decoder_;
  std::vector<Sample> ready_;
  /// Roughly the timestamp that is playing; nothing before the first packet.
  std::optional<std::uint32_t> playing_;
  int strays_ = 0;
};

}  // namespace host::dsp
