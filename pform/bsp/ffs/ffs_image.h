// A file system's image in flash: a header, and a log of entries behind it.
//
// Only the file system calls this, holding the flash lock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "pform/bsp/flash/section_map.h"

namespace orv {

inline constexpr std::uint32_t kFfsHeaderSize = 8;
inline constexpr std::uint32_t kFfsEndMarkerSize = 2;
inline constexpr std::uint16_t kFfsRootDirectory = 0;

// The bits of an entry's mode.
inline constexpr std::uint16_t kFfsValid = 0x8000;
inline constexpr std::uint16_t kFfsBlockAligned = 0x4000;
inline constexpr std::uint16_t kFfsHasAttribute = 0x2000;
inline constexpr std::uint16_t kFfsDirectory = 0x0200;
inline constexpr std::uint16_t kFfsAllRights = 0x01FF;

struct ffs_entry {
  static constexpr std::uint32_t kHeadSize = 15;

  std::uint16_t directory = kFfsRootDirectory;
  std::uint16_t mode = kFfsValid | kFfsAllRights;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::array<std::uint8_t, 2> owner{};
  std::uint8_t attribute = 0xFF;
  std::string name;
  /// It counts the gap in front of data that is aligned to a block.
  std::uint32_t data_length = 0;
  port::Address address = 0;

  [[nodiscard]] bool has(std::uint16_t mode_bit) const { return (mode & mode_bit) != 0; }
  [[nodiscard]] port::Address name_end() const {
    return address + kHeadSize + static_cast<std::uint32_t>(name.size());
  }
  [[nodiscard]] port::Address end() const { return name_end() + data_length; }
  /// Where the data is, without any gap.
  [[nodiscard]] FlashSection data() const;

  /// Moves the entry to `place`, with that many bytes of data behind the gap that it needs there.
  void put_at(port::Address place, std::uint32_t length);
};

/// An id's high byte is the last of an entry to be programmed, and no directory has this one.
constexpr bool ffs_marks_the_end(std::uint16_t directory) {
  return directory >> 8U == 0xFF;
}

/// The letters of a name that a compaction keeps.
bool ffs_allowed_in_name(char c);

/// Whether the entry's data lies inside it: aligned data that would begin past the entry's end
/// is lost, and a copy would have to grow by the gap.
bool ffs_has_its_data(const ffs_entry& entry);

/// Whether there is "FFS" at the address.
bool ffs_has_signature(port::Address base);

/// The image in `space`: of the size that its header gives, but never larger than `space`, and
/// empty when there is no header.
FlashSection ffs_image_in(FlashSection space);

/// An image's bytes, read from flash once, for the walks that a check or a repair makes.
struct FfsCopy {
  explicit FfsCopy(FlashSection from);

  FlashSection image;
  std::vector<std::uint8_t> bytes;
  /// Every byte from here to the image's end is erased.
  port::Address erased_from = 0;

  /// The entry that starts there; nothing for an end marker, and for one that leaves the image.
  [[nodiscard]] std::optional<ffs_entry> entry_at(port::Address at) const;
  /// Whether an end marker is there, or no entry could be.
  [[nodiscard]] bool ends_at(port::Address at) const;
  /// Whether an end marker there has nothing but erased flash behind it, or an entry that a power
  /// cut stopped while it was appended there.
  [[nodiscard]] bool is_clean_end(port::Address at) const;
  [[nodiscard]] base::Bytes data_of(const ffs_entry& entry) const;
};

/// Steps through an image's entries. It ends at the end marker, and at a length that cannot be
/// true.
class FfsWalk {
 public:
  explicit FfsWalk(FlashSection image, const FfsCopy* copy = nullptr)
      : image_(image), copy_(copy), position_(image.base + kFfsHeaderSize) {}
  FfsWalk(const FfsCopy& copy, port::Address from)
      : image_(copy.image), copy_(&copy), position_(from) {}

  std::optional<ffs_entry> next();
  /// Walks on to the end, and returns where the next entry would go.
  port::Address finish();
  /// Where the walk stands: behind the last entry that it gave.
  [[nodiscard]] port::Address position() const { return position_; }

 private:
  FlashSection image_;
  const FfsCopy* copy_;
  port::Address position_;
};

/// Whether an entry that was put behind the last one, and the end marker, find erased flash.
bool ffs_entry_fits(FlashSection image, const ffs_entry& entry);

// Each of these returns false when the flash failed.

/// A power cut leaves the whole entry, or torn bytes behind the end that a compaction clears away.
[[nodiscard]] bool ffs_program_entry(const ffs_entry& entry, base::Bytes data);
[[nodiscard]] bool ffs_invalidate_entry(const ffs_entry& entry);
/// Call it when the entries are in place: without its header, the next start formats an image.
[[nodiscard]] bool ffs_program_header(FlashSection image);

/// Prints an entry's line of the listing, with a line feed in front of it and none behind.
void _ffs_DumpFlashFileSystemEntry(const ffs_entry& entry);

}  // namespace orv
