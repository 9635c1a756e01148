// The two-line display behind the chip's LCD interface, read back as text.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/board/bus.h"

namespace host {

enum class LcdKind {
  character,  ///< 24 characters a line.
  font,       ///< 32 cells a line, for 32 narrow characters or 16 of the font's, Korean among them.
};

/// The display that is fitted to a telephone with that setting LCD_TYPE.
LcdKind lcd_kind(std::string_view lcd_type_setting);

/// What is visible: UTF-8, without the blanks on the right.
using LcdLines = std::array<std::string, 2>;

class LcdController;

class Lcd : BusDevice {
 public:
  using OnChange = std::function<void(const LcdLines&)>;

  /// `on_change` is called from an alarm, once the firmware has left the display alone for a
  /// moment: a redraw is one change.
  Lcd(LcdKind kind, OnChange on_change);
  ~Lcd() override;

  [[nodiscard]] LcdLines visible() const;

 private:
  std::optional<std::uint32_t> read(std::uint32_t offset, Width width) override;
  bool write(std::uint32_t offset, Width width, std::uint32_t value) override;
  void settle();

  std::unique_ptr<LcdController> controller_;
  OnChange on_change_;
  std::optional<LcdLines> reported_;
  Time busy_until_{};
  Alarm quiet_{[this] { settle(); }};
};

}  // namespace host
