// How the DSP's program lies in its memory, and how the DSP knows that all of it is there.
//
// Nothing executes those bytes: the model in program/ stands in for them once they are intact.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace host::dsp {

/// The words of the capability page, and the one more that the restart indication has.
inline constexpr std::array<std::uint16_t, 26> kCapabilities = [] {
  std::array<std::uint16_t, 26> page{};
  page[0] = 0xC010;  // G.711 mu-law and A-law, G.729A
  page[2] = 1;       // release 1.0.0.0
  page[6] = 0x4F52;  // build "ORV1"
  page[7] = 0x5631;
  page[8] = 11;       // the processor
  page[9] = 3;        // the platform
  page[10] = 0x0002;  // RTP
  page[11] = 0x0002;  // 8 kHz sampling
  page[12] = 2;       // channels
  page[20] = 0x2000;  // 10 ms frames
  return page;
}();

struct CodeSection {
  std::uint32_t address;  ///< In bytes.
  std::vector<std::uint8_t> bytes;
};

/// The first section stands at the entry address, and lists the others with their CRC-32.
std::vector<CodeSection> program_code();

/// Whether the list at `entry`, and every section that it names, is whole.
bool holds_intact_program(base::Bytes memory, std::uint32_t entry);

}  // namespace host::dsp
