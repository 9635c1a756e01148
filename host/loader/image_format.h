// The upgrade image: a text prefix, a header of nine words, and the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace host {

/// The values are the bits of the header's options word.
enum class ImageKind : std::uint32_t { application = 2, dsp = 4, boot = 8 };

struct ImageHeader {
  static constexpr std::size_t kSize = 36;

  std::uint32_t magic = 0;
  std::uint32_t code_length = 0;
  std::uint32_t offset = 0;
  std::uint32_t destination = 0;
  std::uint32_t entry = 0;
  std::uint32_t header_sum = 0;
  std::uint32_t code_sum = 0;
  std::uint32_t next_header = 0;
  std::uint32_t options = 0;

  static ImageHeader read(base::ByteReader& reader);
};

struct ImageLabel {
  std::string version;  ///< Four digits.
  std::string date;     ///< Ten characters.
};

/// The file that makes an upgrade program `code`. A DSP image is programmed from its header on, so
/// its code is padded by the header's size. Throws `std::runtime_error` for a malformed label.
std::vector<std::uint8_t> pack_image(ImageKind kind, const ImageLabel& label, base::Bytes code);

struct ImageReport {
  ImageLabel label;
  std::optional<ImageHeader> header;
  std::optional<ImageKind> kind;
  /// The first of the telephone's checks that the file fails; empty when it passes them all.
  std::string fault;
  /// What an upgrade would program, as a part of the file. Empty when there is a fault.
  base::Bytes programmed;
};

/// Without `expected`, the file is judged as the kind that it claims to be.
ImageReport inspect_image(base::Bytes file, std::optional<ImageKind> expected = std::nullopt);

}  // namespace host
