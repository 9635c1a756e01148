// A file of "vlan" commands, which a developer reads and applies from the shell.
#include <array>
#include <utility>

#include "pform/application/network/vlan/command.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/image_retrieval.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::string_view kFlashFilePrefix = "ffs:";
constexpr std::size_t kMaxWords = 7;
constexpr std::size_t kLongestWord = 29;

/// The file that was read last.
hwu_image_buf config_data;

constexpr bool is_letter_or_digit(char c) {
  return base::is_digit(c) || (base::to_lower(c) >= 'a' && base::to_lower(c) <= 'z');
}

/// From the first letter or digit to the last.
std::string_view word_in(std::string_view text) {
  while (!text.empty() && !is_letter_or_digit(text.front())) text.remove_prefix(1);
  while (!text.empty() && !is_letter_or_digit(text.back())) text.remove_suffix(1);
  return text.substr(0, kLongestWord);
}

/// Gathers the words of one command, which may run over several lines.
class Command {
 public:
  [[nodiscard]] bool is_empty() const { return count_ == 0; }
  [[nodiscard]] bool is_full() const { return count_ == kMaxWords; }

  /// Returns true when the line ends in a word, and so completes the command. Once the seventh
  /// word is stored no line end is looked for, so that command is never complete.
  bool add_line(std::string_view line) {
    while (!is_full()) {
      const std::size_t end = line.find_first_of(" \t");
      const std::string_view word = word_in(line.substr(0, end));
      if (!word.empty()) words_[count_++] = word;
      if (end == std::string_view::npos) return !word.empty() && !is_full();
      line.remove_prefix(end + 1);
    }
    return false;
  }

  void apply(unsigned line_number) {
    const dbg_args words = std::span(words_).first(std::exchange(count_, 0));
    if (const VlanRefusal* const refusal = apply_vlan_command(words)) {
      port::printf("Vlan configuration: %s on line %u\n", refusal->text, line_number);
    }
  }

 private:
  std::array<std::string_view, kMaxWords> words_;
  std::size_t count_ = 0;
};

bool read_flash_file(std::string_view path, hwu_image_buf& data) {
  ffs_fcb* const file = ffs_fopen(path, "r");
  if (file == nullptr) return false;
  std::array<std::uint8_t, 256> piece{};
  while (const std::size_t size = ffs_fread2(piece, file)) {
    data.bytes.insert(data.bytes.end(), piece.data(), piece.data() + size);
  }
  ffs_fclose(file);
  return true;
}

EnvValue hwu_vlan_getfn() {
  return env_text("VLAN_CFG", "ffs:/etc/vlan.cnf");
}

void hwu_vlan_free_configdata() {
  config_data = {};
}

/// Reads the file of `hwu_vlan_getfn`, unless it is given another. A name that is not of the flash
/// file system is asked of the TFTP server.
bool hwu_vlan_read_file(std::optional<std::string_view> given_name) {
  port::printf("Reading in VLAN configuration file\n");
  hwu_vlan_free_configdata();
  const EnvValue usual_name = hwu_vlan_getfn();
  const std::string_view name = given_name.value_or(usual_name);
  const bool read = name.starts_with(kFlashFilePrefix)
                        ? read_flash_file(name.substr(kFlashFilePrefix.size()), config_data)
                        : hwu_retrieve_image(ImageSource::tftp, config_data, name);
  if (!read) {
    port::printf("Warning: failed to retrieve/read file\n");
    hwu_vlan_free_configdata();
  }
  return read;
}

/// A last line without a line end is not applied, nor is anything after a command that is too long.
void hwu_vlan_parse_file() {
  std::string_view text = base::as_text(config_data.bytes);
  text = text.substr(0, text.rfind('\n') + 1);
  Command command;
  for (unsigned line_number = 1; !text.empty() && !command.is_full(); ++line_number) {
    const std::string_view line = base::take_field(text, '\n');
    if (command.is_empty() && line.starts_with('#')) continue;
    if (command.add_line(line)) command.apply(line_number);
  }
}

SHELL_ROUTINE(hwu_vlan_getfn);
SHELL_ROUTINE(hwu_vlan_read_file);
SHELL_ROUTINE(hwu_vlan_parse_file);
SHELL_ROUTINE(hwu_vlan_free_configdata);

}  // namespace
}  // namespace orv
