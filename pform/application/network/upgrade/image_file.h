// An upgrade image as it was downloaded: reading it, and the checks that it must pass.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/text.h"
#include "pform/application/network/upgrade/upgrade.h"

namespace orv {

struct upgrade_image_header {
  std::uint32_t magic = 0;
  std::uint32_t code_length = 0;
  std::uint32_t offset = 0;
  std::uint32_t destination = 0;
  std::uint32_t executable = 0;
  std::uint32_t header_sum = 0;
  std::uint32_t code_sum = 0;
  std::uint32_t next_header = 0;
  std::uint32_t options = 0;
};

struct ImageFile {
  base::Bytes bytes;
  bool has_vendor_tag = false;
  std::uint16_t version = 0;
  base::FixedText<10> date;
  upgrade_image_header header;
};

/// Reads the front of a file, or of as much as has arrived. What is not there reads as zero.
ImageFile read_image_file(base::Bytes bytes);

/// Prints the header, and checks the length, the type and both checksums. Returns the bytes to
/// program; or nothing, with the reason on the console and in `upgrade_param`.
std::optional<base::Bytes> check_image_file(const ImageFile& file, ImageType type);

}  // namespace orv
