// Winning back the space of removed files, and finding the files of an image that is damaged or
// was being rewritten when the power went.
//
// An image is rewritten from its start, where its header is, so its first blocks are erased while
// a compaction runs. Whatever a start must still find then stands outside those blocks: either it
// already stood there, or a copy of it is appended there first. A start that finds no header looks
// for entries that follow one another up to erased flash, and builds the image again from them.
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
  /// Where it stood: a rewrite that erases this place first keeps a copy elsewhere.
  port::Address was = 0;
};

/// What an image holds that is worth keeping, in the order of the image.
using RFSInfo = std::vector<KeptEntry>;

/// The entries of an image, as far as they can be found.
struct Found {
  std::vector<ffs_entry> entries;
  /// Behind the last entry found.
  port::Address end = 0;
  /// Entries were lost, or had to be found again behind a damaged one.
  bool damaged = false;
};

/// For each offset of the image, the valid entries that a walk from there finds, when it ends at
/// the start of the erased flash or at a torn append; else -1. Bytes inside an entry's data may
/// look like entries too, but they rarely lead to valid ones.
std::vector<int> chain_lengths(const FfsCopy& copy) {
  const std::uint32_t size = copy.image.size;
  std::vector<int> found(size + 1, -1);
  found[size] = copy.erased_from == copy.image.end() ? 0 : -1;
  for (std::uint32_t offset = size; offset-- > 0;) {
    const port::Address at = copy.image.base + offset;
    if (copy.ends_at(at)) {
      found[offset] = at <= copy.erased_from && copy.is_clean_end(at) ? 0 : -1;
      continue;
    }
    if (offset + ffs_entry::kHeadSize > size) continue;
    const std::uint8_t* const head = &copy.bytes[offset];
    const std::uint32_t end = offset + ffs_entry::kHeadSize + head[10] +
                              (head[11] | head[12] << 8U | std::uint32_t{head[13]} << 16U);
    if (end > size || found[end] < 0) continue;
    const auto name = std::span(head + ffs_entry::kHeadSize, head[10]);
    const bool counts =
        (head[3] & kFfsValid >> 8U) != 0 && std::ranges::all_of(name, [](std::uint8_t c) {
          return ffs_allowed_in_name(static_cast<char>(c));
        });
    found[offset] = found[end] + (counts ? 1 : 0);
  }
  return found;
}

bool counts(const ffs_entry& entry) {
  return entry.has(kFfsValid) && std::ranges::all_of(entry.name, ffs_allowed_in_name);
}

/// Where entries start that the walk from the header does not find, more valid ones than it finds
/// behind that place: the most, and of those the lowest.
std::optional<port::Address> lost_chain(const FfsCopy& copy, const std::vector<ffs_entry>& walked) {
  const std::vector<int> found = chain_lengths(copy);
  std::optional<port::Address> best;
  int most = 0;
  auto next = walked.rbegin();
  int walked_behind = 0;
  for (std::uint32_t offset = copy.image.size; offset-- > kFfsHeaderSize;) {
    const port::Address at = copy.image.base + offset;
    bool on_the_walk = false;
    while (next != walked.rend() && next->address >= at) {
      on_the_walk = on_the_walk || next->address == at;
      walked_behind += counts(*next) ? 1 : 0;
      ++next;
    }
    if (!on_the_walk && found[offset] > walked_behind && found[offset] >= most) {
      most = found[offset];
      best = at;
    }
  }
  return best;
}

Found find_entries(const FfsCopy& copy) {
  Found found;
  FfsWalk walk(copy, copy.image.base + kFfsHeaderSize);
  while (const auto entry = walk.next()) found.entries.push_back(*entry);
  found.end = walk.position();
  const bool at_marker = copy.ends_at(found.end);

  const port::Address lost_at = found.end;
  const auto start = lost_chain(copy, found.entries);
  if (!start) {
    // Behind an end marker, that is only what a power cut left of an erase or an append.
    if (!at_marker) {
      found.damaged = true;
      port::printf("FFS: damaged entry at 0x%08x, the entries behind it are lost\n", lost_at);
    }
    return found;
  }
  const auto first_lost = std::ranges::find_if(
      found.entries, [&](const ffs_entry& entry) { return entry.end() > *start; });
  const port::Address damaged_at =
      first_lost == found.entries.end() ? lost_at : first_lost->address;
  found.entries.erase(first_lost, found.entries.end());
  const std::size_t before = found.entries.size();
  FfsWalk rest(copy, *start);
  while (const auto entry = rest.next()) found.entries.push_back(*entry);
  found.end = rest.position();
  found.damaged = true;
  port::printf(damaged_at == lost_at && at_marker
                   ? "FFS: entries found behind the end at 0x%08x, %zu of them kept\n"
                   : "FFS: damaged entry at 0x%08x, %zu entries behind it kept\n",
               damaged_at, found.entries.size() - before);
  return found;
}

/// The valid entries with good names, a later copy of a file in place of an earlier one.
RFSInfo read_image(const FfsCopy& copy, const std::vector<ffs_entry>& entries) {
  RFSInfo kept;
  for (const ffs_entry& entry : entries) {
    if (!counts(entry) || !ffs_has_its_data(entry)) continue;
    std::erase_if(kept, [&](const KeptEntry& earlier) {
      return earlier.entry.directory == entry.directory && earlier.entry.name == entry.name;
    });
    const base::Bytes data = copy.data_of(entry);
    kept.push_back({entry, {data.begin(), data.end()}, entry.address});
  }
  return kept;
}

std::optional<std::uint16_t> directory_id(const KeptEntry& kept) {
  if (!kept.entry.has(kFfsDirectory) || kept.data.size() != 2) return std::nullopt;
  return base::ByteReader(kept.data).le16();
}

/// The first of the directories that a format makes which is missing or damaged, while files or
/// other directories still use its id.
const char* damaged_root_directory(const RFSInfo& kept) {
  for (std::uint16_t id = 1; id <= std::size(RootFlash); ++id) {
    const std::string_view name = RootFlash[id - 1];
    bool found = false;
    bool used = false;
    for (const KeptEntry& entry : kept) {
      const bool named = entry.entry.directory == kFfsRootDirectory && entry.entry.name == name;
      const auto own_id = directory_id(entry);
      if (named && own_id == id) {
        found = true;
      } else if ((named && entry.entry.has(kFfsDirectory)) || own_id == id ||
                 entry.entry.directory == id) {
        used = true;
      }
    }
    if (!found && used) return RootFlash[id - 1];
  }
  return nullptr;
}

/// The directories that a format makes, then every other entry that does not stand in their way.
RFSInfo with_root_directories(const RFSInfo& kept, port::Address never) {
  RFSInfo repaired;
  for (std::uint16_t id = 1; id <= std::size(RootFlash); ++id) {
    KeptEntry directory{ffs_root_directory(RootFlash[id - 1]), std::vector<std::uint8_t>(2), never};
    base::ByteWriter(directory.data).le16(id);
    repaired.push_back(directory);
  }
  for (const KeptEntry& entry : kept) {
    const auto own_id = directory_id(entry);
    const bool in_the_way =
        (entry.entry.directory == kFfsRootDirectory &&
         std::ranges::find(RootFlash, entry.entry.name) != std::end(RootFlash)) ||
        (own_id && *own_id >= 1 && *own_id <= std::size(RootFlash)) ||
        (entry.entry.has(kFfsDirectory) && (!own_id || entry.entry.name.empty()));
    if (!in_the_way) repaired.push_back(entry);
  }
  return repaired;
}

/// Erases the blocks that lie wholly behind the last entry and hold anything.
void clear_behind(FlashSection image, port::Address end) {
  const port::Address first = end == image.base ? end : FWBGetNextBlock(end - 1);
  if (first < image.end() && !flash_is_erased(first, image.end() - first)) {
    FWBErase(first, image.end() - first, false);
  }
}

/// Lays the entries out one behind the other from `place`. Returns where they end, or nothing
/// when they and an end marker do not fit in the image.
std::optional<port::Address> lay_out(FlashSection image, RFSInfo& entries, port::Address place) {
  for (auto& [entry, data, was] : entries) {
    entry.put_at(place, static_cast<std::uint32_t>(data.size()));
    place = entry.end();
    if (place > image.end()) return std::nullopt;
  }
  return place + kFfsEndMarkerSize <= image.end() ? std::optional(place) : std::nullopt;
}

/// Appends a copy of each entry that the rewrite's erase would take, where a start finds it if the
/// power goes before the new image has its header. Those that find no room there go without.
void stage(const FfsCopy& copy, const RFSInfo& kept, port::Address end,
           port::Address erased_up_to) {
  // Behind a torn append, or inside the blocks to be erased, a copy would not be found again, so
  // the copies go further and then there must be a copy of every entry.
  port::Address place = std::max(copy.erased_from <= end ? end : copy.erased_from, erased_up_to);
  const bool copies_all = place != end;
  for (KeptEntry entry : kept) {
    if (!copies_all && entry.was >= erased_up_to) continue;
    RFSInfo one{entry};
    const auto behind = lay_out(copy.image, one, place);
    if (!behind) continue;
    if (!ffs_program_entry(one.front().entry, one.front().data)) return;
    place = *behind;
  }
}

/// Writes the entries as the new image. A power cut at any point leaves them all findable, unless
/// the copies of those in the blocks to be erased find no room: the new image may need every block
/// of the file system, or there may be too little room behind the last entry.
void write_image(const FfsCopy& copy, RFSInfo& kept, port::Address end) {
  const FlashSection image = copy.image;
  const auto new_end = lay_out(image, kept, image.base + kFfsHeaderSize);
  if (!new_end) {
    port::printf("ERROR: Flash write aborted\n");
    return;
  }
  const port::Address blocks_end =
      std::min(FWBGetNextBlock(*new_end + kFfsEndMarkerSize - 1), image.end());
  stage(copy, kept, end, blocks_end);

  if (FWBErase(image.base, blocks_end - image.base, false) == 0) return;
  const auto report = [](bool written) {
    if (!written) port::printf("ERROR: Flash write aborted\n");
  };
  for (const auto& [entry, data, was] : kept) report(ffs_program_entry(entry, data));
  report(ffs_program_header(image));
  clear_behind(image, blocks_end);
}

/// What a start or a compaction does with an image: repair what is damaged, and compact it when
/// asked to and there is garbage.
void check_image(FlashSection image, bool compacting) {
  const FfsCopy copy(image);
  const Found found = find_entries(copy);
  RFSInfo kept = read_image(copy, found.entries);
  bool rewrite = found.damaged;
  if (const char* const name = damaged_root_directory(kept)) {
    kept = with_root_directories(kept, image.end());
    port::printf("FFS: directory %s is damaged, file system formatted with %zu entries kept\n",
                 name, kept.size());
    rewrite = true;
  }
  if (!rewrite && !compacting) {
    // Only a power cut between the append of a file's new copy and the removal of its old.
    for (const ffs_entry& entry : found.entries) {
      const bool kept_or_garbage =
          !entry.has(kFfsValid) || !std::ranges::all_of(entry.name, ffs_allowed_in_name) ||
          !ffs_has_its_data(entry) ||
          std::ranges::any_of(kept, [&](const auto& k) { return k.was == entry.address; });
      if (!kept_or_garbage && ffs_invalidate_entry(entry)) {
        port::printf("FFS: two copies of %s, the older removed\n", entry.name.c_str());
      }
    }
    return;
  }
  if (!rewrite && kept.size() == found.entries.size()) {
    // No garbage but what a power cut left behind the last entry.
    if (copy.erased_from <= found.end) return;
    clear_behind(image, found.end);
    if (flash_is_erased(found.end, image.end() - found.end)) return;
  }
  write_image(FfsCopy(image), kept, found.end);
}

}  // namespace

void ffs_check(FlashSection space) {
  const FlashLock lock;
  check_image(ffs_image_in(space), false);
}

bool ffs_recover(FlashSection section) {
  const FlashLock lock;
  const FfsCopy copy(section);
  const auto start = lost_chain(copy, {});
  if (!start) return false;
  std::vector<ffs_entry> entries;
  FfsWalk walk(copy, *start);
  while (const auto entry = walk.next()) entries.push_back(*entry);
  RFSInfo kept = read_image(copy, entries);
  if (kept.empty()) return false;
  kept = with_root_directories(kept, section.end());
  port::printf("FFS: no file system header, rebuilt with the %zu entries found\n", kept.size());
  write_image(copy, kept, walk.position());
  return ffs_has_signature(section.base);
}

void ProcessFileFlashSpace(FlashSection space) {
  const FlashLock lock;
  const FlashSection image = ffs_image_in(space);
  if (image.size < kFfsHeaderSize) {
    port::printf("ERROR: Not a valid FFS!\n");
    return;
  }
  check_image(image, true);
}

int defragffs() {
  const FlashLock lock;
  for (const FfsMount& mount : ffs_mounts()) ProcessFileFlashSpace(mount.space);
  return 1;
}

SHELL_ROUTINE(defragffs);

}  // namespace orv
