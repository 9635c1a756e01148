// The file that holds the flash's content, byte for byte.
#include "host/board/flash_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "host/board/nor_flash.h"

namespace host {
namespace {

// Opens the flash's file, creating it first if need be, and maps it into memory so that writes to
// the mapping are writes to the file. A descriptor is held by this guard until all checks have
// passed, so every refusal on the way closes it and gives up the lock. Only then does it pass to
// the `FlashFile`, which keeps it open because the lock depends on it.
struct OpenFile {
  explicit OpenFile(int opened) : descriptor(opened) {}
  ~OpenFile() {
    if (descriptor >= 0) ::close(descriptor);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int descriptor;
};

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw std::runtime_error("flash file " + path + ": " + why);
}

bool write_all(int descriptor, base::Bytes bytes) {
  // `write` may take fewer bytes than it was given, so the loop goes on with the rest.
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void create_if_missing(const std::string& path, const FlashFile::Content& content) {
  // `O_EXCL` makes creation fail if the file exists, so existing content is never overwritten, and
  // `content` is called only when there is a new file to fill.
  const OpenFile file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (file.descriptor < 0 && errno == EEXIST) return;
  if (file.descriptor < 0) refuse(path, std::strerror(errno));
  if (!write_all(file.descriptor, content())) {
    // Saved first, because `unlink` may change `errno`. The partial file is removed, or the next
    // start would find it and refuse its size.
    const std::string why = std::strerror(errno);
    ::unlink(path.c_str());
    refuse(path, why);
  }
}

int open_and_lock(const std::string& path, const FlashFile::Content& new_content) {
  create_if_missing(path, new_content);

  OpenFile file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  struct stat facts {};
  if (file.descriptor < 0 || ::fstat(file.descriptor, &facts) != 0) {
    refuse(path, std::strerror(errno));
  }
  // Does not wait: a second program fails at once.
  if (::flock(file.descriptor, LOCK_EX | LOCK_NB) != 0) {
    refuse(path, errno == EWOULDBLOCK ? "in use by another telephone" : std::strerror(errno));
  }
  if (facts.st_size != NorFlash::kSize) {
    refuse(path, "its size is " + std::to_string(facts.st_size) + " bytes, not " +
                     std::to_string(NorFlash::kSize));
  }
  // Leaves -1 in the guard, so its destructor closes nothing and the caller gets the descriptor
  // with its lock.
  return std::exchange(file.descriptor, -1);
}

}  // namespace

FlashFile::FlashFile(const std::string& path, const Content& new_content)
    : FlashFile(open_and_lock(path, new_content)) {}

FlashFile::FlashFile(int descriptor) : descriptor_(descriptor) {
  void* const mapping =
      ::mmap(nullptr, NorFlash::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
  if (mapping == MAP_FAILED) refuse("cannot be mapped", std::strerror(errno));
  bytes_ = {static_cast<std::uint8_t*>(mapping), NorFlash::kSize};
}

FlashFile::~FlashFile() {
  ::munmap(bytes_.data(), bytes_.size());
  ::close(descriptor_);
}

}  // namespace host
