// Open files: read straight from flash, or built in RAM until they are closed.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/text.h"
#include "pform/bsp/ffs/ffs_mounts.h"
#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

// Reads go straight from flash through the entry found at open, while writes collect in a RAM
// buffer. ffs_fopen claims a slot of a fixed table, and the same cursor then serves reading,
// writing and seeking. Closing is what reaches flash for a written file: the entry is placed
// behind the image's last one and programmed there. ffs_replace uses no slot and programs its new
// copy directly. Opening, closing, removing and replacing hold the flash lock, but reading,
// writing and seeking take none here.
struct ffs_fcb {
  enum class State { free, reading, writing };

  State state = State::free;
  FlashSection image;
  ffs_entry entry;
  std::vector<std::uint8_t> written;
  std::size_t cursor = 0;

  [[nodiscard]] std::size_t length() const {
    return state == State::writing ? written.size() : entry.data().size;
  }
};

namespace {

using State = ffs_fcb::State;

/// No file that is larger could ever be closed, so no RAM is spent on one.
constexpr std::size_t kLargestFile = kFlashSize;

// NOLINTNEXTLINE(bugprone-reserved-identifier): the flash file system's fixed name for its table.
std::array<ffs_fcb, 5> _FileArray;

// A closed slot fails this too, so an old pointer is refused until another open takes the slot
// again.
bool is_open(const ffs_fcb* file) {
  return file != nullptr && file->state != State::free;
}

bool has_letter(std::string_view mode, char letter) {
  return mode.find(letter) != std::string_view::npos;
}

bool is_file(const std::optional<FfsPlace>& place) {
  return place && place->entry && !place->entry->has(kFfsDirectory);
}

ffs_entry new_entry(const FfsPlace& place, std::string_view mode) {
  ffs_entry entry{.directory = place.directory, .name = place.name};
  // For mode "wX18" the text "18" behind the X is parsed, and its low byte becomes the attribute.
  // Without an X the entry keeps its default attribute and the mode bit stays clear.
  if (has_letter(mode, 'X')) {
    entry.mode |= kFfsHasAttribute;
    entry.attribute =
        static_cast<std::uint8_t>(base::leading_number<unsigned>(mode.substr(mode.find('X') + 1)));
  }
  return entry;
}

/// Lets a file that is being written grow to at least that length.
bool grow(ffs_fcb& file, std::size_t length) {
  // This is also what refuses a write, or a seek past the end, on a file that is open for reading.
  if (file.state != State::writing || length > kLargestFile) return false;
  if (length > file.written.size()) file.written.resize(length, kErasedByte);
  return true;
}

/// Puts the entry behind the image's last. Says so when it does not fit there.
bool find_room(FlashSection image, ffs_entry& entry, std::size_t length) {
  // The clamp comes before the cast, so a huge length cannot wrap to a small one that seems to
  // fit.
  entry.put_at(FfsWalk(image).finish(), static_cast<std::uint32_t>(std::min(length, kLargestFile)));
  if (ffs_entry_fits(image, entry)) return true;
  port::printf("\nInsufficient Flash Disk Space!\nCompression may be in order.\n");
  return false;
}

bool append(ffs_fcb& file) {
  // The listing line printed next shows data_length. find_room then sets it again, with any
  // alignment gap included.
  file.entry.data_length = static_cast<std::uint32_t>(file.written.size());
  _ffs_DumpFlashFileSystemEntry(file.entry);
  return find_room(file.image, file.entry, file.written.size()) &&
         ffs_program_entry(file.entry, file.written);
}

}  // namespace

ffs_fcb* ffs_fopen(std::string_view path, std::string_view mode) {
  const FlashLock lock;
  // A full table gives end(), which must not be dereferenced before the test below.
  auto* const file = std::ranges::find(_FileArray, State::free, &ffs_fcb::state);
  const std::optional<FfsPlace> place = ffs_resolve(path);
  if (file == _FileArray.end() || !place || has_letter(mode, 'a')) return nullptr;

  // The w is tested before the r, so "rw" opens for writing. Writing needs a path that has no
  // entry yet; ffs_replace is the way to overwrite one.
  if (has_letter(mode, 'w')) {
    if (place->entry) return nullptr;
    *file = {State::writing, place->image, new_entry(*place, mode)};
  } else {
    if (!has_letter(mode, 'r') || !is_file(place)) return nullptr;
    *file = {State::reading, place->image, *place->entry};
  }
  return &*file;
}

std::size_t ffs_fread2(base::MutableBytes buffer, ffs_fcb* file) {
  if (!is_open(file)) return 0;
  // The cursor never passes the length, because seeks and writes grow the file first or fail, so
  // the subtraction cannot wrap. With 100 bytes, the cursor at 90 and a buffer of 32, this takes
  // 10, and the next read returns 0.
  const auto taken = buffer.first(std::min(buffer.size(), file->length() - file->cursor));
  if (file->state == State::writing) {
    std::ranges::copy(std::span(file->written).subspan(file->cursor, taken.size()), taken.begin());
  } else {
    flash_read(file->entry.data().base + static_cast<std::uint32_t>(file->cursor), taken);
  }
  file->cursor += taken.size();
  return taken.size();
}

std::size_t ffs_fread(base::MutableBytes buffer, std::size_t item_size, ffs_fcb* file) {
  // Only whole items count, yet the cursor moves over every byte taken: 10 bytes in items of 4
  // return 2 and advance by 10.
  return item_size == 0 ? 0 : ffs_fread2(buffer, file) / item_size;
}

std::size_t ffs_fwrite(base::Bytes data, std::size_t item_size, ffs_fcb* file) {
  // A write is all or nothing: if the buffer may not grow far enough, nothing is copied and the
  // cursor stays.
  if (!is_open(file) || item_size == 0 || !grow(*file, file->cursor + data.size())) return 0;
  std::ranges::copy(data, std::span(file->written).subspan(file->cursor).begin());
  file->cursor += data.size();
  return data.size() / item_size;
}

int ffs_fseek(ffs_fcb* file, std::int32_t offset, SeekOrigin origin) {
  if (!is_open(file)) return -1;
  // The sum is made in 64 bits, so a large offset added to the cursor or length cannot overflow,
  // and a target in front of the file shows as negative.
  std::int64_t target = offset;
  if (origin == SeekOrigin::cursor) target += static_cast<std::int64_t>(file->cursor);
  if (origin == SeekOrigin::end) target += static_cast<std::int64_t>(file->length());
  if (target < 0) return -1;

  const auto cursor = static_cast<std::size_t>(target);
  // A writer may seek past its end, and the skipped bytes are filled with kErasedByte. A reader
  // gets -1 and keeps its cursor.
  if (cursor > file->length() && !grow(*file, cursor)) return -1;
  file->cursor = cursor;
  return 0;
}

int ffs_feof(ffs_fcb* file) {
  return is_open(file) ? 0 : 1;
}

int ffs_fclose(ffs_fcb* file) {
  const FlashLock lock;
  if (!is_open(file)) return -1;
  // The slot is freed before the append, so a failed append cannot leak it. The buffered data is
  // then gone, and -1 is the only sign.
  ffs_fcb closed = std::exchange(*file, {});
  return closed.state == State::reading || append(closed) ? 0 : -1;
}

int ffs_remove(std::string_view path) {
  const FlashLock lock;
  const std::optional<FfsPlace> place = ffs_resolve(path);
  // Removal only marks the entry in flash. Its bytes still take up room in the log.
  return is_file(place) && ffs_invalidate_entry(*place->entry) ? 0 : -1;
}

bool ffs_lacks_room(std::string_view path, std::size_t length) {
  const FlashLock lock;
  const std::optional<FfsPlace> place = ffs_resolve(path);
  // A path that cannot be resolved also gives false, so false does not promise that a write will
  // work. When room is lacking, find_room prints its message as well.
  if (!place) return false;
  ffs_entry entry = new_entry(*place, "w");
  return !find_room(place->image, entry, length);
}

int ffs_replace(std::string_view path, base::Bytes data) {
  const FlashLock lock;
  std::optional<FfsPlace> place = ffs_resolve(path);
  if (!place) {
    // A directory on the way may be damaged, and then the check repairs it.
    for (const FfsMount& mount : ffs_mounts()) ffs_check(mount.space);
    place = ffs_resolve(path);
  }
  if (!place || (place->entry && place->entry->has(kFfsDirectory))) return kReplaceRefused;

  const auto size = static_cast<std::uint32_t>(data.size());
  ffs_entry entry = new_entry(*place, "w");
  entry.data_length = size;
  _ffs_DumpFlashFileSystemEntry(entry);
  // Fitting is tested here without find_room, which would print the out-of-space message before
  // the compaction had its chance.
  entry.put_at(FfsWalk(place->image).finish(), size);
  if (!ffs_entry_fits(place->image, entry)) {
    // Only now is the space of removed files worth the erase.
    ProcessFileFlashSpace(place->space);
    // The old result was looked up before the flash was rearranged, so its addresses may not be
    // used any more.
    place = ffs_resolve(path);
    if (!place || (place->entry && place->entry->has(kFfsDirectory))) return kReplaceRefused;
    if (!find_room(place->image, entry, size)) return kReplaceFailed;
  }
  // On failure the old entry has not been touched and stays valid.
  if (!ffs_program_entry(entry, data)) return kReplaceFailed;
  // The new copy is whole, and is found before the old one; a start removes an old copy that
  // this leaves.
  if (place->entry) static_cast<void>(ffs_invalidate_entry(*place->entry));
  return 0;
}

SHELL_ROUTINE(ffs_remove);

}  // namespace orv
