// A DSP image's capability page, and the codecs that follow from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>

#include "base/bytes.h"

namespace orv {

/// The words of the page.
enum class DspCap : std::uint8_t {
  Codecs = 0,
  aer_tail = 1,
  Rel = 2,    ///< Four words.
  Build = 6,  ///< Two words: four characters.
  processor = 8,
  platform = 9,
  Features = 10,
  Codecs2 = 11,
  num_channels = 12,
  ec_tail = 13,
  num_pcm_only_channels = 14,
  Cap4 = 15,
  Cap5 = 16,
  Cap6 = 17,
  Cap7 = 19,
  frame_size = 20,
  aer_instances = 21,  ///< Four words.
};

/// All zero for an image that has none.
struct dspld_capability_page {
  std::array<std::uint16_t, 25> words{};

  static constexpr dspld_capability_page read(base::ByteReader& in) {
    dspld_capability_page page;
    for (std::uint16_t& word : page.words) word = in.be16();
    return page;
  }

  constexpr std::uint16_t operator[](DspCap word) const {
    return words[static_cast<std::size_t>(word)];
  }
  [[nodiscard]] constexpr std::span<const std::uint16_t> from(DspCap word) const {
    return std::span(words).subspan(static_cast<std::size_t>(word));
  }
  [[nodiscard]] constexpr bool has(DspCap word, unsigned bit) const {
    return ((*this)[word] >> bit & 1U) != 0;
  }
};

/// What stands in for a missing capability page, and for a missing micro capability page.
inline constexpr dspld_capability_page dspld_null_ipage{};
inline constexpr std::array<std::uint8_t,
                            2 * std::tuple_size_v<decltype(dspld_capability_page::words)>>
    dspld_micro_null_ipage{};

/// A codec in one packet encapsulation.
struct dspld_codec_desc {
  std::uint16_t codec_type;
  std::uint16_t vif;
  std::uint16_t encapsulation;
};

/// Stores as many of the page's codecs as `list` holds, and returns how many there are.
std::size_t dspld_process_codecs(const dspld_capability_page& page,
                                 std::span<dspld_codec_desc> list);

const char* dspld_codec_type_to_string(int codec_type);
const char* dspld_encap_to_string(int encapsulation);

}  // namespace orv
