// The flash file system on a flash chip in this process, and the configuration record in it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pform/bsp/config_record.h"
#include "pform/bsp/ffs/file_system.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {

using namespace std::string_literals;

/// What a format writes, for a section of 128 KB.
inline const std::string kEmptyImage =
    "FFS\0\x00\x00\x02\x00"
    "\0\0\xFF\x83\xDA\x3A\x34\x12\0\0\x03\x02\0\0\0"
    "etc\x01\0"
    "\0\0\xFF\x83\xDA\x3A\x34\x12\0\0\x03\x02\0\0\0"
    "bin\x02\0"
    "\0\0\xFF\x83\xDA\x3A\x34\x12\0\0\x04\x02\0\0\0"
    "ttyS\x03\0"s;

class Files : public FlashBench {
 protected:
  // The record in memory is as a power-on leaves it, whatever an earlier test left there.
  Files() { orv::gw_config_record = {}; }

  void mounted(const std::function<void()>& body) {
    on_the_board([&] {
      orv::ffs_init();
      body();
    });
  }

  static bool write(std::string_view path, std::string_view data, std::string_view mode = "w") {
    orv::ffs_fcb* const file = orv::ffs_fopen(path, mode);
    orv::ffs_fwrite(base::as_bytes(data), 1, file);
    return orv::ffs_fclose(file) == 0;
  }

  static std::optional<std::string> read(std::string_view path) {
    orv::ffs_fcb* const file = orv::ffs_fopen(path, "r");
    if (file == nullptr) return std::nullopt;
    std::vector<std::uint8_t> buffer(kEnd - kFfs);
    buffer.resize(orv::ffs_fread2(buffer, file));
    orv::ffs_fclose(file);
    return std::string(base::as_text(buffer));
  }
};

inline constexpr std::string_view kConfigFile = "/etc/gwconf";

/// The bytes with some of them replaced.
inline std::string with(std::string file,
                        std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  for (const auto& [offset, bytes] : fields) file.replace(offset, bytes.size(), bytes);
  return file;
}

/// What the configuration record holds at first.
inline std::string factory_file() {
  return with(std::string(31284, '\0'), {{0, "\3\0\3\3\x14\0\0\1\1\1\3\3\3\3"s},
                                         {20511, "admin"},
                                         {20531, "tovel"},
                                         {20551, "user"},
                                         {20571, "mirk"}});
}

}  // namespace tests
