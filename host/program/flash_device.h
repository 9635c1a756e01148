// The flash chip on its file, and the boot loader's run at every start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/board/flash_file.h"
#include "host/board/nor_flash.h"
#include "host/program/device.h"

namespace host {

/// Made in two steps, so that a start that another device refuses leaves the flash file as it was,
/// or unmade.
class FlashDevice : public Device {
 public:
  /// Locks the file if it is there, and tries the settings of a first start on a copy of what it
  /// will hold. Changes nothing. Throws `std::runtime_error` when either cannot be used.
  explicit FlashDevice(const Start& start);

  /// Makes a missing file, writes the settings of a first start and runs the boot loader.
  void power_on();

  /// For putting the board together, which follows the settings. Empty when it is missing.
  [[nodiscard]] std::string setting(std::string_view name) const;

  bool on_fault(const Fault& fault) override;
  void before_reset(ResetCause cause) override;

 private:
  void cut_power_after(std::uint64_t operations);

  const Start& start_;
  std::optional<FlashFile> file_;
  /// What a missing file is to be made with: the factory content and the settings.
  std::vector<std::uint8_t> new_content_;
  std::optional<NorFlash> chip_;
};

}  // namespace host
