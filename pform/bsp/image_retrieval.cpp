// Brings an image or a file into RAM, from the flash or from a server.
#include "pform/bsp/image_retrieval.h"

#include <array>
#include <utility>

#include "pform/bsp/env/environment.h"
#include "pform/bsp/flash/nor_driver.h"
#include "pform/bsp/flash/section_map.h"
#include "port/console.h"
#include "port/ftp.h"
#include "port/shell.h"
#include "port/tftp.h"

namespace orv {
namespace {

/// Nothing larger than the flash is of use, and a server must not be able to take all the RAM.
constexpr std::size_t kLargestImage = 4U << 20U;
constexpr std::size_t kBlockSize = 512;
constexpr std::string_view kPathSeparators = "/\\";

/// Calls `read` until it gives 0. Returns false when it fails, or gives more than `limit` bytes.
template <class Read>
bool read_to_end(Read read, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  std::array<std::uint8_t, kBlockSize> block{};
  for (;;) {
    const int size = read(block);
    if (size <= 0) return size == 0;
    if (static_cast<std::size_t>(size) > limit - bytes.size()) return false;
    bytes.insert(bytes.end(), block.begin(), block.begin() + size);
  }
}

bool hwu_retrieve_flash_image(hwu_image_buf& image) {
  const auto section = FMMGetSectionInfo("DSP");
  const int size = env_number("DSP_SIZE");
  if (!section || size <= 0 || static_cast<std::uint32_t>(size) > section->size) return false;
  image.bytes.resize(static_cast<std::size_t>(size));
  // While the chip erases or programs, it shows status words in place of the image.
  flash_read(section->base, image.bytes);
  return true;
}

bool hwu_get_tftp_image(base::Ipv4Address server, std::string_view name, hwu_image_buf& image) {
  port::TftpTransfer transfer;
  const auto read = [&](base::MutableBytes block) { return transfer.read(block); };
  return port::tftpXfer(server, name, transfer) == port::OK &&
         read_to_end(read, image.bytes, kLargestImage) && !image.bytes.empty();
}

bool hwu_retrieve_tftp_image(hwu_image_buf& image, std::string_view name) {
  const auto server = env_address("IPA_SVR");
  const bool has_directory = name.find_first_of(kPathSeparators) != std::string_view::npos;
  return server && (has_directory || sys_getenv("FTP_SERVER_DIR")) &&
         hwu_get_tftp_image(*server, name, image);
}

bool fetch_by_ftp(const port::FtpRequest& request, std::vector<std::uint8_t>& bytes,
                  std::size_t limit) {
  port::FtpTransfer transfer;
  if (port::ftpXfer(request, transfer) != port::OK) return false;
  const auto read = [&](base::MutableBytes block) { return port::ftpRead(transfer, block); };
  const bool all_read = read_to_end(read, bytes, limit);
  return port::ftpQuit(transfer) == port::OK && all_read;
}

/// The fifth field of a line such as "-rw-r--r-- 1 owner group 1234 Jan 1 00:00 name".
std::size_t size_in_listing(std::string_view line) {
  for (int field = 0; field < 4; ++field) {
    base::take_field(line, ' ');
    line = base::trim(line);
  }
  return base::leading_number<std::size_t>(line);
}

/// 0 when the file is not listed.
std::size_t hwu_get_ftp_file_size(port::FtpRequest request) {
  const std::string_view file = request.argument;
  request.command = "LIST";
  request.argument = std::exchange(request.directory, {});
  std::vector<std::uint8_t> bytes;
  if (!fetch_by_ftp(request, bytes, kLargestImage)) return 0;
  for (std::string_view listing = base::as_text(bytes); !listing.empty();) {
    const std::string_view line = base::trim(base::take_field(listing, '\n'));
    if (line.substr(line.rfind(' ') + 1) == file) return size_in_listing(line);
  }
  return 0;
}

bool hwu_get_ftp_image(const port::FtpRequest& request, hwu_image_buf& image) {
  const std::size_t size = hwu_get_ftp_file_size(request);
  return size > 0 && size <= kLargestImage && fetch_by_ftp(request, image.bytes, size) &&
         image.bytes.size() == size;
}

bool hwu_retrieve_ftp_image(hwu_image_buf& image, std::string_view name) {
  const auto server = env_address("IPA_SVR");
  if (!server) {
    port::printf("error: no server IP address\n");
    return false;
  }
  const auto user = sys_getenv("FTP_SERVER_USER");
  const auto password = sys_getenv("FTP_SERVER_PASS");
  const std::size_t separator = name.find_last_of(kPathSeparators);
  // A file in the root keeps the separator as its directory.
  const std::optional<EnvValue> directory =
      separator == std::string_view::npos
          ? sys_getenv("FTP_SERVER_DIR")
          : EnvValue(name.substr(0, std::max<std::size_t>(separator, 1)));
  return user && password && directory &&
         hwu_get_ftp_image(
             {*server, *user, *password, *directory, "RETR", name.substr(separator + 1)}, image);
}

/// For the shell, which has no record to load into: the size of the file, or 0.
template <bool (*retrieve)(hwu_image_buf&, std::string_view)>
std::size_t size_retrieved(std::string_view name) {
  static hwu_image_buf image;
  const std::size_t size = retrieve(image = {}, name) ? image.bytes.size() : 0;
  image = {};
  return size;
}

}  // namespace

bool hwu_retrieve_image(ImageSource source, hwu_image_buf& image, std::string_view name) {
  image = {};
  const int length = static_cast<int>(name.size());
  switch (source) {
    case ImageSource::tftp:
      port::printf("Source: TFTP server, file: %.*s\n", length, name.data());
      return hwu_retrieve_tftp_image(image, name);
    case ImageSource::flash:
      port::printf("[BOOTMSG] Source: Fixed Flash Area, file: %.*s\n", length, name.data());
      return hwu_retrieve_flash_image(image);
  }
  return false;
}

SHELL_ROUTINE_AS(hwu_retrieve_tftp_image, size_retrieved<hwu_retrieve_tftp_image>);
SHELL_ROUTINE_AS(hwu_retrieve_ftp_image, size_retrieved<hwu_retrieve_ftp_image>);

}  // namespace orv
