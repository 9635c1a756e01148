// The codec flags that a DSP's restart indication sets, put back as they were when a test ends.
#pragma once

#include <cstdint>
#include <tuple>

#include "pform/application/dsp/api/codec_profile.h"

namespace orv {

inline auto codec_flags() {
  return std::tie(G711Ulaw_v, G711Alaw_v, G723_1_v, G726_32K_v, G729AB_v, G728_v, SID_p, G722_64_v,
                  iLBC_v);
}

class SavedCodecs {
 public:
  SavedCodecs() = default;
  SavedCodecs(const SavedCodecs&) = delete;
  SavedCodecs& operator=(const SavedCodecs&) = delete;
  ~SavedCodecs() { codec_flags() = saved_; }

 private:
  std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
             std::uint8_t, std::uint8_t, std::uint8_t>
      saved_ = codec_flags();
};

}  // namespace orv
