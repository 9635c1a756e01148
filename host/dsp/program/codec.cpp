// The voice codecs: G.711 in both laws, and G.729A.
#include "host/dsp/program/codec.h"

#include <spandsp.h>

#include <algorithm>
#include <iterator>

extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

namespace host::dsp {
namespace {

constexpr std::size_t kG729FrameBytes = 10;

}  // namespace

std::size_t samples_in(Codec codec, base::Bytes payload) {
  if (codec == Codec::comfort_noise) return 0;
  return codec == Codec::g729 ? payload.size() / kG729FrameBytes * kFrameSize : payload.size();
}

Encoder::Encoder(Codec codec)
    : codec_(codec),
      g729_(codec == Codec::g729 ? initBcg729EncoderChannel(0) : nullptr,
            closeBcg729EncoderChannel) {}

void Encoder::encode(const Frame& frame, std::vector<std::uint8_t>& payload) {
  if (codec_ != Codec::g729) {
    std::ranges::transform(frame, std::back_inserter(payload),
                           codec_ == Codec::alaw ? linear_to_alaw : linear_to_ulaw);
    return;
  }
  std::array<std::uint8_t, kG729FrameBytes> code{};
  std::uint8_t length = 0;
  bcg729Encoder(g729_.get(), frame.data(), code.data(), &length);
  payload.insert(payload.end(), code.begin(), code.end());
}

Decoder::Decoder() : g729_(initBcg729DecoderChannel(), closeBcg729DecoderChannel) {}

std::vector<Sample> Decoder::decode(Codec codec, base::Bytes payload) {
  std::vector<Sample> samples(samples_in(codec, payload));
  if (codec != Codec::g729) {
    std::ranges::transform(payload.first(samples.size()), samples.begin(),
                           codec == Codec::alaw ? alaw_to_linear : ulaw_to_linear);
    return samples;
  }
  for (std::size_t frame = 0; frame < samples.size() / kFrameSize; ++frame) {
    bcg729Decoder(g729_.get(), &payload[frame * kG729FrameBytes], kG729FrameBytes, 0, 0, 0,
                  &samples[frame * kFrameSize]);
  }
  return samples;
}

}  // namespace host::dsp
