// Winning back the space of removed files.
#include <algorithm>
#include <vector>

#include "base/text.h"
#include "pform/bsp/ffs/ffs_mounts.h"
#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

struct KeptEntry {
  ffs_entry entry;
  std::vector<std::uint8_t> data;
};

/// What an image holds that is worth keeping.
struct RFSInfo {
  std::vector<KeptEntry> entries;
  std::uint32_t used_bytes = 0;
  bool has_garbage = false;
};

bool allowed_in_name(char c) {
  const char letter = base::to_lower(c);
  return (letter >= 'a' && letter <= 'z') || base::is_digit(c) || c == '.' || c == '_' || c == '-';
}

KeptEntry CopyFileFromFlashToRam(const ffs_entry& entry) {
  KeptEntry kept{entry, std::vector<std::uint8_t>(entry.data().size)};
  flash_read(entry.data().base, kept.data);
  return kept;
}

RFSInfo read_image(FlashSection image) {
  RFSInfo copy;
  FfsWalk walk(image);
  while (const auto entry = walk.next()) {
    if (entry->has(kFfsValid) && std::ranges::all_of(entry->name, allowed_in_name)) {
      copy.entries.push_back(CopyFileFromFlashToRam(*entry));
    } else {
      copy.has_garbage = true;
    }
  }
  const port::Address end = walk.finish();
  copy.used_bytes = end - image.base;

  // A torn or damaged entry may reach anywhere.
  if (!flash_is_erased(end, image.end() - end)) {
    copy.has_garbage = true;
    copy.used_bytes = image.size;
  }
  return copy;
}

void write_image(FlashSection image, RFSInfo& copy) {
  const auto report = [](bool written) {
    if (!written) port::printf("ERROR: Flash write aborted\n");
  };
  port::Address end = image.base + kFfsHeaderSize;
  for (auto& [entry, data] : copy.entries) {
    entry.put_at(end, static_cast<std::uint32_t>(data.size()));
    report(ffs_program_entry(entry, data));
    end = entry.end();
  }
  report(ffs_program_header(image));
}

void ProcessFileFlashSpace(FlashSection space) {
  const FlashSection image = ffs_image_in(space);
  if (image.size < kFfsHeaderSize) {
    port::printf("ERROR: Not a valid FFS!\n");
    return;
  }
  RFSInfo copy = read_image(image);
  if (copy.has_garbage && FWBErase(image.base, copy.used_bytes, false) != 0) {
    write_image(image, copy);
  }
}

}  // namespace

int defragffs() {
  const FlashLock lock;
  for (const FfsMount& mount : ffs_mounts()) ProcessFileFlashSpace(mount.space);
  return 1;
}

SHELL_ROUTINE(defragffs);

}  // namespace orv
