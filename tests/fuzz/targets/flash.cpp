// What the flash may hold: the environment, the file system, and the settings that a start reads.
#include "host/loader/boot_loader.h"
#include "host/loader/flash_layout.h"
#include "host/loader/image_format.h"
#include "host/loader/settings.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ffs/file_system.h"
#include "port/entry.h"
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

constexpr host::Section kFileSection{host::kEnvironmentSection.end(), 0x2'0000};

/// The section begins with the bytes, and is erased behind them.
void fill(base::MutableBytes section, base::Bytes bytes) {
  std::ranges::fill(section, 0xFF);
  std::ranges::copy(bytes.first(std::min(bytes.size(), section.size())), section.begin());
}

class Environment : public WholeTelephone {
 public:
  Environment() { start_registered(); }

 private:
  void feed(base::Bytes input) override {
    fill(host::kEnvironmentSection.in(flash), input);
    host::run_boot_loader(flash, port::kImage.name);
    run_in_task([] { orv::sys_initenv(); });
    shell("sh_printenv");
    run_in_task([this] {
      has_read_ = orv::env_equals("GREETING", "hello");
      const bool stored = orv::sys_setenv("GREETING", "goodbye") == 0;
      const auto is_kept = [&] {
        return orv::env_equals("GREETING", "goodbye") &&
               host::Settings(flash).get("GREETING") == "goodbye";
      };
      require(!stored || is_kept(), "the firmware and the boot loader read what was set");
      require(orv::sys_unsetenv("IPA") != 0 || !orv::sys_getenv("IPA"), "what was unset is gone");
      require(orv::sys_defragenv() != 0 || !stored || is_kept(), "a compaction keeps a setting");
    });
  }
  bool understood() override { return has_read_; }
  bool can_go_on() override { return true; }

  bool has_read_ = false;
};

class FileSystem : public WholeTelephone {
 public:
  FileSystem() { start_registered(); }

 private:
  void feed(base::Bytes input) override {
    fill(kFileSection.in(flash), input);
    run_in_task([] { orv::ffs_init(); });
    shell("ffs_ls 1");
    run_in_task([this] {
      has_read_ = content_of("/etc/old") == "hello";
      orv::ffs_remove("/etc/old");
      const bool stored = write("/etc/new", "goodbye");
      require(!stored || content_of("/etc/new") == "goodbye", "a file holds what was written");
      orv::defragffs();
      require(!stored || content_of("/etc/new") == "goodbye", "a compaction keeps a file");
    });
  }
  bool understood() override { return has_read_; }
  bool can_go_on() override { return true; }

  static std::string content_of(std::string_view path) {
    std::array<std::uint8_t, 512> buffer{};
    orv::ffs_fcb* const file = orv::ffs_fopen(path, "r");
    const std::size_t size = orv::ffs_fread2(buffer, file);
    orv::ffs_fclose(file);
    return std::string(base::as_text(buffer).substr(0, size));
  }

  static bool write(std::string_view path, std::string_view content) {
    orv::ffs_fcb* const file = orv::ffs_fopen(path, "w");
    const std::size_t written = orv::ffs_fwrite(base::as_bytes(content), 1, file);
    return orv::ffs_fclose(file) == 0 && written == content.size();
  }

  bool has_read_ = false;
};

/// A start from cold. The first piece is lines of NAME=VALUE, and the second replaces the beginning
/// of the DSP's image.
class StartUp : public WholeTelephone {
 public:
  StartUp() {
    // An empty file system, which spares each start the formatting.
    constexpr std::string_view kEmpty("FFS\0\0\0\2\0\0\0\xFF\x83\0\0\0\0\0\0\3\2\0\0\0etc\1\0", 28);
    fill(kFileSection.in(flash), base::as_bytes(kEmpty));
    keep_files_of_a_first_start();
  }

 private:
  void feed(base::Bytes input) override {
    std::vector<Piece> pieces = pieces_of(input);
    pieces.resize(2);
    lab::Settings settings;
    for (std::string_view text = base::ByteReader(pieces[0]).text(pieces[0].size());
         !text.empty() && settings.size() < 40;) {
      std::string_view line = base::take_field(text, '\n').substr(0, 400);
      const std::string_view name = base::take_field(line, '=');
      if (!name.empty()) settings.emplace(name, line);
    }
    base::ByteWriter dsp(host::kDspSection.in(flash).subspan(host::ImageHeader::kSize));
    dsp.bytes(pieces[1]);
    power_on(settings);
    run_until([this] { return !server.reports().empty(); }, 25s);
  }
  /// A telephone that has started once keeps its configuration record in a file. Programming that
  /// anew, a byte at a time, would cost each start most of its time. A copy starts the telephone as
  /// it came, and leaves the files as they are when it has reported.
  void keep_files_of_a_first_start() {
    const base::MutableBytes files = kFileSection.in(flash);
    const base::MutableBytes kept = shared_memory(files.size());
    run_in_copy([&] {
      power_on();
      require(run_until([this] { return !server.reports().empty(); }, 25s), "it reports");
      std::ranges::copy(files, kept.begin());
    });
    std::ranges::copy(kept, files.begin());
  }

  bool understood() override {
    return !server.reports().empty() &&
           base::as_text(server.reports().front().payload).find("4711") != std::string::npos;
  }
};

const Listed<Environment> kEnvironment("env");
const Listed<FileSystem> kFileSystem("ffs");
const Listed<StartUp> kStartUp("start_up");

}  // namespace
}  // namespace tests::fuzz
