// The three provisioning files, which say where the images are and which of them to fetch.
#include "pform/application/network/upgrade/provisioning.h"

#include <array>
#include <optional>

#include "pform/application/core/main_mcb.h"
#include "pform/application/network/upgrade/download.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/bsp/env/environment.h"
#include "pform/models/model.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {
namespace {

using FileText = base::FixedText<1023>;
constexpr std::size_t kLongestValue = 199;

struct ListedImage {
  UpgradeItem UpgradeParam::*item;
  /// It stands for the image in the program list, and in brackets it is the tag of its file name.
  const char* word;
  const char* description;
};

constexpr ListedImage kListedImages[] = {
    {&UpgradeParam::main, "MAINAPP", "Main App"},
    {&UpgradeParam::dsp, "DSP", "DSP"},
    {&UpgradeParam::boot, "BOOTROM", "Bootrom"},
    {&UpgradeParam::string, "STRING", "String"},
};

/// Drops the comment lines, and every blank and tab.
FileText SharpToReturnSkip(std::string_view text) {
  FileText cleaned;
  while (!text.empty()) {
    const std::string_view line = base::take_field(text, '\n');
    if (line.starts_with('#')) continue;
    for (const char c : line) {
      if (c != ' ' && c != '\t') cleaned.push_back(c);
    }
    cleaned.push_back('\n');
  }
  return cleaned;
}

std::optional<FileText> store_remote_configuration(std::string_view server, std::string_view path) {
  std::array<std::uint8_t, FileText::capacity()> buffer{};
  Download download(buffer);
  if (!download.start(server, path)) return std::nullopt;
  while (download.read_more()) {
  }
  if (download.failed() || download.overflowed()) return std::nullopt;
  return SharpToReturnSkip(base::ByteReader(download.bytes()).text(download.bytes().size()));
}

/// The value of the tag "[name]": from the first '=' behind it to the end of that line.
std::optional<std::string_view> nmmp_util_string_search(std::string_view text, const char* name) {
  const std::size_t tag = text.find(base::FixedText<31>::format("[%s]", name));
  if (tag == std::string_view::npos || (tag > 0 && text[tag - 1] == '#')) return std::nullopt;
  const std::size_t sign = text.find('=', tag);
  if (sign == std::string_view::npos) return std::nullopt;

  const std::string_view rest = text.substr(sign + 1);
  const std::string_view value = rest.substr(0, rest.find_first_of("\r\n"));
  return value.size() <= kLongestValue ? value : std::string_view();
}

/// The environment remembers the directory for a day when the file is missing.
std::string_view directory_in(std::string_view text, const char* tag, std::string_view setting) {
  const std::string_view directory = nmmp_util_string_search(text, tag).value_or("");
  if (!directory.empty()) sys_setenv(setting, directory);
  return directory;
}

void take_path_file(std::string_view text) {
  if (const auto vendor = nmmp_util_string_search(text, "COMPANY")) {
    upgrade_param.vendor_name = *vendor;
  }
  upgrade_param.upgrade_directory = directory_in(text, model().name, "UPGRADE_DIR");
}

void take_file_list(std::string_view text) {
  const auto programs = nmmp_util_string_search(text, "PROGRAM");
  if (programs) upgrade_param.program_list = *programs;

  for (const ListedImage& image : kListedImages) {
    UpgradeItem& item = upgrade_param.*image.item;
    if (const auto name = nmmp_util_string_search(text, image.word)) item.file_name = *name;
    if (!programs) continue;
    item.wanted = programs->find(image.word) != std::string_view::npos;
    if (item.wanted) XdbgPrintf("Upgrade %s Image\n", image.description);
  }
}

}  // namespace

ConfigResult config_download(std::string_view server, std::string_view path,
                             ProvisioningFile kind) {
  const SpyKey key = main_mcb.mcb_spy_upgr;
  if (server.empty() || path.empty()) {
    Xspy(key, SPY_MINOR, "UPGRADE: Error - Parameter(server address or filename) was wrong");
    return ConfigResult::bad_parameter;
  }
  Xspy(key, SPY_INFO, "UPGRADE: Activated(%.*s, %.*s)", static_cast<int>(server.size()),
       server.data(), static_cast<int>(path.size()), path.data());

  const std::optional<FileText> text = store_remote_configuration(server, path);
  if (!text) return ConfigResult::not_fetched;
  switch (kind) {
    case ProvisioningFile::load_file:
      upgrade_param.project_directory = directory_in(*text, "ORV77XX", "PROJECT_DIR");
      break;
    case ProvisioningFile::path_file:
      take_path_file(*text);
      break;
    case ProvisioningFile::file_list:
      take_file_list(*text);
      break;
  }
  return ConfigResult::fetched;
}

}  // namespace orv
