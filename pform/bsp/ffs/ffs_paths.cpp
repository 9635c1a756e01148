// The working directory, and following a path to its entry.
#include <algorithm>
#include <array>

#include "base/text.h"
#include "pform/bsp/ffs/ffs_mounts.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

using FullPath = base::FixedText<151>;

base::FixedText<511> cwd;

std::optional<FullPath> full_path(std::string_view path) {
  FullPath full;
  if (!path.starts_with('/') && !(full.append(cwd) && full.push_back('/'))) return std::nullopt;
  if (!full.append(path) || full.view().starts_with("//")) return std::nullopt;
  return full;
}

/// Takes a mount's prefix off the path, if it has one.
const FfsMount* take_mount(std::string_view& path) {
  const auto mounts = ffs_mounts();
  for (const FfsMount& mount : mounts) {
    const auto prefix = base::FixedText<20>::format("/slot%d/", mount.slot);
    if (path.starts_with(prefix.view())) {
      path.remove_prefix(prefix.size() - 1);
      return &mount;
    }
  }
  return mounts.empty() ? nullptr : &mounts.front();
}

/// The last copy: a power cut may leave a file's new copy behind its old one.
std::optional<ffs_entry> find_entry(const FfsPlace& place) {
  FfsWalk walk(place.image);
  std::optional<ffs_entry> found;
  while (auto entry = walk.next()) {
    if (entry->has(kFfsValid) && entry->directory == place.directory && entry->name == place.name) {
      found = std::move(entry);
    }
  }
  return found;
}

std::optional<std::uint16_t> directory_id(const std::optional<ffs_entry>& entry) {
  std::array<std::uint8_t, 2> data{};
  if (!entry || !entry->has(kFfsDirectory) || entry->data().size < data.size()) return std::nullopt;
  flash_read(entry->data().base, data);
  const std::uint16_t id = base::ByteReader(data).le16();
  // A file that was put into such a directory could never be found again.
  return ffs_marks_the_end(id) ? std::nullopt : std::optional(id);
}

/// Returns the new length, or -1 with nothing changed.
int ffs_cwd(std::optional<std::string_view> path) {
  if (!path) return -1;
  const FlashLock lock;
  auto changed = cwd;
  if (path == "..") {
    changed.truncate(cwd.view().rfind('/'));
  } else if (!path->starts_with('.')) {
    if (path->starts_with('/')) changed.clear();
    if (!changed.append(*path)) return -1;
  }
  cwd = changed;
  return static_cast<int>(cwd.size());
}

void ffs_pwd() {
  port::printf("%s\n", cwd.c_str());
}

}  // namespace

std::optional<FfsPlace> ffs_resolve(std::string_view path) {
  const std::optional<FullPath> full = full_path(path);
  if (!full || full->view().ends_with('/')) return std::nullopt;
  std::string_view rest = *full;
  const FfsMount* const mount = take_mount(rest);
  if (mount == nullptr) return std::nullopt;
  if (rest.starts_with('/')) rest.remove_prefix(1);

  FfsPlace place{.space = mount->space, .image = ffs_image_in(mount->space)};
  for (;;) {
    place.name = base::take_field(rest, '/');
    place.entry = find_entry(place);
    if (rest.empty()) return place;
    const auto directory = directory_id(place.entry);
    if (!directory) return std::nullopt;
    place.directory = *directory;
  }
}

SHELL_ROUTINE(ffs_cwd);
SHELL_ROUTINE(ffs_pwd);

}  // namespace orv
