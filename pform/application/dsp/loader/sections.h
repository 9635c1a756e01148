// The list of sections in a block of DSP code.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace orv {

/// The bits of a block's format flags.
enum dspld_format : std::uint32_t {
  DSPLD_RAW = 1,  ///< The block has no sections.
  DSPLD_BYTE_ELEMENTS = 2,
  DSPLD_LONG_ELEMENTS = 4,
  DSPLD_LITTLE_ENDIAN = 8,
};

inline std::uint16_t dspi_read_dsp16(base::ByteReader& in, std::uint32_t format) {
  return (format & DSPLD_LITTLE_ENDIAN) != 0 ? in.le16() : in.be16();
}

/// In either byte order the less significant word comes first.
inline std::uint32_t dspi_read_dsp32(base::ByteReader& in, std::uint32_t format) {
  const std::uint32_t low = dspi_read_dsp16(in, format);
  return std::uint32_t{dspi_read_dsp16(in, format)} << 16U | low;
}

struct DspSection {
  std::uint64_t address;  ///< In bytes.
  std::uint16_t code_or_data;
  base::Bytes data;
  /// What goes into DSP memory: two bytes an element, whatever the elements' size.
  base::Bytes download;
};

/// Reads the next section. Gives nothing at the end of the list, where `in` stands at the
/// checksum, and for a section that runs out of the block, where `in` is no longer `ok()`.
inline std::optional<DspSection> dspi_next_section(base::ByteReader& in, std::uint32_t format) {
  const std::uint64_t elements = dspi_read_dsp32(in, format);
  if (elements == 0) return std::nullopt;
  const std::uint64_t word_address = dspi_read_dsp32(in, format);
  const std::uint16_t code_or_data = dspi_read_dsp16(in, format);

  const unsigned element_size = (format & DSPLD_BYTE_ELEMENTS) != 0   ? 1
                                : (format & DSPLD_LONG_ELEMENTS) != 0 ? 4
                                                                      : 2;
  const std::uint64_t size = (elements * element_size + 1) / 2 * 2;
  const base::Bytes rest = base::ByteReader(in).rest();
  const base::Bytes data = in.bytes(std::min<std::uint64_t>(size, rest.size() + 1));
  if (!in.ok()) return std::nullopt;
  return DspSection{2 * word_address, code_or_data, data,
                    rest.first(std::min<std::uint64_t>(2 * elements, rest.size()))};
}

}  // namespace orv
