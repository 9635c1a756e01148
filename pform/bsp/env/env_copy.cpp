// A copy of the live settings in the file system, kept while the section is written afresh.
#include "pform/bsp/env/env_copy.h"

#include <array>

#include "base/bytes.h"
#include "pform/bsp/ffs/file_system.h"
#include "port/console.h"

namespace orv {
namespace {

// The settings become one file of zero-terminated names and values, closed by a checksum. Saving
// removes the old copy, makes room if needed and writes the new one; loading reads the file back
// and accepts it only if the checksum and the structure hold. A copy cut short by a failed write
// is thus reported as damaged, not taken for settings.
constexpr std::size_t kChecksumSize = 4;
constexpr std::size_t kReadPiece = 1024;

/// CRC-32 as Ethernet and zip have it: reflected, polynomial 0x04C11DB7, inverted at both ends.
std::uint32_t crc32(base::Bytes bytes) {
  constexpr std::uint32_t kReflectedPolynomial = 0xEDB8'8320;
  std::uint32_t crc = 0xFFFF'FFFF;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1U) ^ ((crc & 1U) != 0 ? kReflectedPolynomial : 0);
  }
  // The nine characters 123456789 give 0xCBF43926. No bytes at all give 0, so an empty list is
  // saved as four zero bytes and loads as an empty list.
  return ~crc;
}

std::vector<std::uint8_t> encode(std::span<const EnvSetting> settings) {
  std::vector<std::uint8_t> file;
  for (const EnvSetting& setting : settings) {
    // A setting A with the value 1 becomes 41 00 31 00. Neither text may contain a zero byte,
    // since that would end it early.
    for (const std::string& text : {setting.name, setting.value}) {
      file.insert(file.end(), text.begin(), text.end());
      file.push_back(0);
    }
  }
  std::array<std::uint8_t, kChecksumSize> checksum{};
  base::ByteWriter(checksum).be32(crc32(file));
  file.insert(file.end(), checksum.begin(), checksum.end());
  return file;
}

std::optional<std::vector<EnvSetting>> decode(base::Bytes file) {
  // A shorter file has no room for a checksum, and the subtraction below would wrap.
  if (file.size() < kChecksumSize) return std::nullopt;
  const base::Bytes texts = file.first(file.size() - kChecksumSize);
  if (base::ByteReader(file.last(kChecksumSize)).be32() != crc32(texts)) return std::nullopt;

  std::vector<EnvSetting> settings;
  std::string_view rest = base::as_text(texts);
  while (!rest.empty()) {
    const std::size_t name_end = rest.find('\0');
    // If no zero is found, `name_end + 1` wraps to 0, this search fails too, and the next line
    // rejects the file.
    const std::size_t value_end = rest.find('\0', name_end + 1);
    // An empty name is refused, while an empty value is allowed.
    if (name_end == 0 || value_end == std::string_view::npos) return std::nullopt;
    settings.push_back({std::string(rest.substr(0, name_end)),
                        std::string(rest.substr(name_end + 1, value_end - name_end - 1))});
    rest.remove_prefix(value_end + 1);
  }
  return settings;
}

bool write_file(base::Bytes bytes) {
  ffs_fcb* const file = ffs_fopen(kEnvCopyPath, "w");
  if (file == nullptr) return false;
  const bool written = ffs_fwrite(bytes, bytes.size(), file) == 1;
  // The file is closed first, even after a failed write, and an error in closing also counts as
  // failure.
  return ffs_fclose(file) == 0 && written;
}

}  // namespace

bool env_copy_save(std::span<const EnvSetting> settings) {
  const std::vector<std::uint8_t> file = encode(settings);
  // The old copy goes first, so its space can be used for the new one.
  if (!env_copy_remove()) return false;
  if (ffs_lacks_room(kEnvCopyPath, file.size())) defragffs();
  if (write_file(file)) return true;
  port::printf("Env: no copy of the settings could be kept in %s; the section is not compacted\n",
               kEnvCopyPath);
  return false;
}

EnvCopy env_copy_load() {
  ffs_fcb* const file = ffs_fopen(kEnvCopyPath, "r");
  if (file == nullptr) return {};
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, kReadPiece> piece{};
  // A read of 0 ends the loop. Only the first `read` bytes of the piece are new, so no more than
  // those are added.
  while (const std::size_t read = ffs_fread2(piece, file)) {
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read));
  }
  ffs_fclose(file);
  auto settings = decode(bytes);
  // This tells a file that did not decode from one that does not exist, which returned earlier.
  const bool damaged = !settings;
  return {std::move(settings), damaged};
}

bool env_copy_remove() {
  ffs_fcb* const file = ffs_fopen(kEnvCopyPath, "r");
  // A missing file counts as removed, so a first save can go ahead.
  if (file == nullptr) return true;
  ffs_fclose(file);
  return ffs_remove(kEnvCopyPath) == 0;
}

}  // namespace orv
