// The voice codecs: G.711 in both laws, and G.729A.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "host/dsp/sound/sound.h"

struct bcg729EncoderChannelContextStruct_struct;
struct bcg729DecoderChannelContextStruct_struct;

namespace host::dsp {

/// The numbers are those of the profile command.
enum class Codec : std::uint8_t { alaw = 0x08, ulaw = 0x09, g729 = 0x44, comfort_noise = 0xE0 };

/// How many samples a payload stands for. G.729's closing silence descriptor stands for none.
std::size_t samples_in(Codec codec, base::Bytes payload);

class Encoder {
 public:
  explicit Encoder(Codec codec);

  /// Appends the frame's code.
  void encode(const Frame& frame, std::vector<std::uint8_t>& payload);

 private:
  using G729 = bcg729EncoderChannelContextStruct_struct;

  Codec codec_;
  std::unique_ptr<G729, void (*)(G729*)> g729_;
};

class Decoder {
 public:
  Decoder();

  /// Gives `samples_in(codec, payload)` samples.
  std::vector<Sample> decode(Codec codec, base::Bytes payload);

 private:
  using G729 = bcg729DecoderChannelContextStruct_struct;

  std::unique_ptr<G729, void (*)(G729*)> g729_;
};

}  // namespace host::dsp
