// An upgrade image as it was downloaded: reading it, and the checks that it must pass.
#include "pform/application/network/upgrade/image_file.h"

#include <algorithm>
#include <numeric>

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {
namespace {

constexpr std::string_view kVendorTag = "VELMORA";
constexpr std::size_t kVersionDigits = 4;
constexpr std::size_t kHeaderStart = 25;
constexpr std::size_t kCodeStart = 61;
/// How much longer than its code a file may be.
constexpr std::size_t kLargestOverhead = 512;

struct TypeFacts {
  ImageType type;
  const char* name;
  std::uint32_t option_bit;
  /// Where the header's offset counts from, behind the header's start.
  std::size_t offset_base;
};

constexpr TypeFacts kTypes[] = {
    {ImageType::application, "APPLICATION", 2, 0},
    {ImageType::dsp, "DSP", 4, 0},
    {ImageType::boot, "BOOT", 8, 32},
};

struct HeaderWord {
  const char* label;
  std::uint32_t upgrade_image_header::*field;
};

/// In the file's order.
constexpr HeaderWord kHeaderWords[] = {
    {"Magic Number:", &upgrade_image_header::magic},
    {"Code length:", &upgrade_image_header::code_length},
    {"Offset:", &upgrade_image_header::offset},
    {"Destination Address:", &upgrade_image_header::destination},
    {"Executable Address:", &upgrade_image_header::executable},
    {"Header check Sum:", &upgrade_image_header::header_sum},
    {"Code check Sum:", &upgrade_image_header::code_sum},
    {"Next Header Offset:", &upgrade_image_header::next_header},
    {"Options:", &upgrade_image_header::options},
};

upgrade_image_header flash_sw_update_read_header(base::ByteReader& reader) {
  upgrade_image_header header;
  for (const HeaderWord& word : kHeaderWords) header.*word.field = reader.be32();
  return header;
}

void print_header(const upgrade_image_header& header) {
  constexpr const char* kRule = "-------------------------------\n";
  XdbgPrintf("[UPGRADE]Header information:\n%s", kRule);
  for (const HeaderWord& word : kHeaderWords) {
    XdbgPrintf("%-20s 0x%8.8X\n", word.label, header.*word.field);
  }
  XdbgPutS(kRule);
}

bool length_is_plausible(const ImageFile& file) {
  if (std::uint64_t{file.header.code_length} + kLargestOverhead >= file.bytes.size()) return true;
  XdbgPutS("[UPGRADE]WARNING: Wrong image length\n");
  return false;
}

bool type_matches(const upgrade_image_header& header, const TypeFacts& type) {
  XdbgPrintf("[UPGRADE]Try Upgrade %s code image.\n", type.name);
  if ((header.options & type.option_bit) == 0) {
    XdbgPutS("[UPGRADE]Mismatch Code Image and Target Image\n");
    upgrade_param.failure = UpgradeFailure::type_mismatch;
    return false;
  }
  XdbgPrintf("[UPGRADE]Recognized the %s code image.\n", type.name);
  return true;
}

bool sum_matches(const char* what, std::uint32_t stored, std::uint32_t sum) {
  if (sum != stored) {
    XdbgPrintf("[UPGRADE]WARNING: Bad %s checksum, expected=0x%8.8X  got=0x%8.8X\n", what, stored,
               sum);
    upgrade_param.failure = UpgradeFailure::image_broken;
    return false;
  }
  XdbgPrintf("[UPGRADE]Good %s checksum\n", what);
  return true;
}

}  // namespace

ImageFile read_image_file(base::Bytes bytes) {
  base::ByteReader reader(bytes);
  ImageFile file{bytes};
  file.has_vendor_tag = reader.text(kVendorTag.size()) == kVendorTag;
  file.version = base::leading_number<std::uint16_t>(reader.skip(1).text(kVersionDigits));
  file.date = reader.skip(1).text(decltype(file.date)::capacity());
  file.header = flash_sw_update_read_header(reader.seek(kHeaderStart));
  return file;
}

std::optional<base::Bytes> check_image_file(const ImageFile& file, ImageType type) {
  const upgrade_image_header& header = file.header;
  const TypeFacts& facts = *std::ranges::find(kTypes, type, &TypeFacts::type);
  print_header(header);
  if (!length_is_plausible(file) || !type_matches(header, facts) ||
      !sum_matches("header", header.header_sum,
                   header.code_length + header.offset + header.destination + header.executable)) {
    return std::nullopt;
  }

  XdbgPutS("[UPGRADE]Calculating image checksum...\n");
  base::ByteReader reader(file.bytes);
  const base::Bytes code = reader.seek(kCodeStart).bytes(header.code_length);
  reader.seek(kHeaderStart + facts.offset_base).skip(header.offset);
  const base::Bytes to_program = reader.bytes(header.code_length);
  if (!reader.ok()) {
    XdbgPutS("[UPGRADE]WARNING: File too short for specified image length\n");
    upgrade_param.failure = UpgradeFailure::image_broken;
    return std::nullopt;
  }
  const std::uint32_t sum = std::accumulate(code.begin(), code.end(), std::uint32_t{0});
  if (!sum_matches("image", header.code_sum, sum)) return std::nullopt;
  return to_program;
}

}  // namespace orv
