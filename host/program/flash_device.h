// The flash chip on its file, and the boot loader's run at every start.
#pragma once

#include <string>
#include <string_view>

#include "host/board/flash_file.h"
#include "host/board/nor_flash.h"
#include "host/program/device.h"

namespace host {

class FlashDevice : public Device {
 public:
  explicit FlashDevice(const Start& start);

  /// For putting the board together, which follows the settings. Empty when it is missing.
  [[nodiscard]] std::string setting(std::string_view name) const;

  bool on_fault(const Fault& fault) override;
  void before_reset(ResetCause cause) override;

 private:
  void cut_power_after(std::uint64_t operations);

  FlashFile file_;
  NorFlash chip_;
};

}  // namespace host
