// The flash chip on its file, and the boot loader's run at every start.
#include "host/program/flash_device.h"

#include <random>

#include "host/loader/boot_loader.h"
#include "host/loader/settings.h"
#include "host/program/reset.h"

namespace host {
namespace {

constexpr std::string_view kKeptFile = "flash.file";
constexpr std::string_view kKeptPowerCut = "flash.power-cut";

FlashFile open_file(const Start& start) {
  if (const auto descriptor = kept_descriptor(kKeptFile)) return FlashFile(*descriptor);
  return {start.options.flash, [&start] { return factory_flash(start.image); }};
}

/// What a power cut leaves of the operation that it cuts short follows the seed, so that it
/// replays.
std::uint64_t chip_seed(const Start& start) {
  if (const auto seed = start.options.seed) return *seed;
  std::random_device device;
  return std::uint64_t{device()} << 32U | device();
}

}  // namespace

FlashDevice::FlashDevice(const Start& start)
    : file_(open_file(start)), chip_(file_.bytes(), chip_seed(start)) {
  if (start.is_first()) {
    Settings settings(file_.bytes());
    for (const Setting& setting : start.options.settings) settings.set(setting.key, setting.value);
  }
  events().console(run_boot_loader(file_.bytes(), start.image));
  if (const auto operations = kept_number(kKeptPowerCut)) cut_power_after(*operations);
}

std::string FlashDevice::setting(std::string_view name) const {
  return Settings(file_.bytes()).get(name).value_or("");
}

bool FlashDevice::on_fault(const Fault& fault) {
  if (fault.kind == Fault::Kind::power_cut) {
    cut_power_after(fault.after);
  } else if (fault.kind == Fault::Kind::flash_stuck) {
    chip_.stick();
  } else {
    return false;
  }
  return true;
}

void FlashDevice::before_reset(ResetCause /*cause*/) {
  keep_descriptor(kKeptFile, file_.descriptor());
  if (const auto operations = chip_.operations_to_cut()) {
    keep_number(kKeptPowerCut, static_cast<std::int64_t>(*operations));
  }
}

void FlashDevice::cut_power_after(std::uint64_t operations) {
  chip_.cut_power_after(operations, [] { reset_board(ResetCause::power); });
}

}  // namespace host
