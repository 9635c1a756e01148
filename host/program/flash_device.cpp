// The flash chip on its file, and the boot loader's run at every start.
#include "host/program/flash_device.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

#include "host/loader/boot_loader.h"
#include "host/loader/settings.h"
#include "host/program/reset.h"

namespace host {
namespace {

constexpr std::string_view kKeptFile = "flash.file";
constexpr std::string_view kKeptPowerCut = "flash.power-cut";

bool is_missing(const std::string& path) {
  // lstat looks at a link itself, so a link without a target is not missing. Neither is a path
  // that fails with any error but ENOENT.
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) != 0 && errno == ENOENT;
}

// Writes straight into the bytes it is given: a trial copy in the constructor, the file itself in
// power_on.
void write_settings(const Start& start, base::MutableBytes flash) {
  Settings settings(flash);
  for (const Setting& setting : start.options.settings) settings.set(setting.key, setting.value);
}

}  // namespace

FlashDevice::FlashDevice(const Start& start) : start_(start) {
  // After a reset the file comes back through its descriptor, and the settings are not tried
  // again, since they belong to the first start alone.
  if (const auto descriptor = kept_descriptor(kKeptFile)) {
    file_.emplace(*descriptor);
    return;
  }
  const std::string& path = start.options.flash;
  if (!is_missing(path)) {
    // The file was there a moment ago; one that has gone since is not made now.
    file_.emplace(path, [&path]() -> std::vector<std::uint8_t> {
      throw std::runtime_error("flash file " + path + ": it has just been removed");
    });
  }
  if (!start.is_first()) return;
  // A setting that cannot be used throws while only this copy has been touched.
  std::vector<std::uint8_t> trial =
      file_ ? std::vector<std::uint8_t>(file_->bytes().begin(), file_->bytes().end())
            : factory_flash(start.image);
  write_settings(start, trial);
  // For an existing file the copy has served its purpose and is dropped. For a missing one it
  // becomes the content that power_on makes the file with.
  if (!file_) new_content_ = std::move(trial);
}

void FlashDevice::power_on() {
  if (!file_) {
    file_.emplace(start_.options.flash, [this] { return std::move(new_content_); });
  } else if (start_.is_first()) {
    write_settings(start_, file_->bytes());
  }
  chip_.emplace(file_->bytes());
  events().console(run_boot_loader(file_->bytes(), start_.image));
  // A cut still pending at the reset is armed again with the count that was left. The boot loader
  // worked on the bytes directly and not through the chip, so its run does not count towards it.
  if (const auto operations = kept_number(kKeptPowerCut)) cut_power_after(*operations);
}

std::string FlashDevice::setting(std::string_view name) const {
  // For a missing file this works only after power_on, which makes it.
  return Settings(file_->bytes()).get(name).value_or("");
}

bool FlashDevice::on_fault(const Fault& fault) {
  if (fault.kind == Fault::Kind::power_cut) {
    cut_power_after(fault.after);
  } else if (fault.kind == Fault::Kind::flash_stuck) {
    chip_->stick();
  } else if (fault.kind == Fault::Kind::flash_worn) {
    chip_->wear(fault.at);
  } else {
    // The DSP faults are left for a later device to take.
    return false;
  }
  return true;
}

void FlashDevice::before_reset(ResetCause /*cause*/) {
  keep_descriptor(kKeptFile, file_->descriptor());
  if (const auto operations = chip_->operations_to_cut()) {
    keep_number(kKeptPowerCut, static_cast<std::int64_t>(*operations));
  }
}

void FlashDevice::cut_power_after(std::uint64_t operations) {
  // The next start sees this reset as a power-on, as Start::is_power_on tells from the cause.
  chip_->cut_power_after(operations, [] { reset_board(ResetCause::power); });
}

}  // namespace host
