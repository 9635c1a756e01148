// A channel's codec profile: what it sends, and what it accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/dsp/program/codec.h"
#include "host/dsp/program/words.h"

namespace host::dsp {

struct Profile {
  struct Entry {
    Codec codec;
    std::uint8_t payload_type;
    std::size_t frames_per_packet;
  };

  /// Never empty. The first is a voice codec, and the one that is sent.
  std::vector<Entry> entries;
  std::uint8_t event_payload_type;

  /// Nothing when the payload is malformed, or asks for a codec or packet time that the DSP lacks.
  static std::optional<Profile> parse(Words payload);

  [[nodiscard]] std::optional<Codec> codec_of(std::uint8_t payload_type) const;
};

}  // namespace host::dsp
