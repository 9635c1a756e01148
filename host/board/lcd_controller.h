// The two kinds of display controller, as the chip's LCD interface sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/kernel/simulation.h"

namespace host {

class LcdController {
 public:
  LcdController() = default;
  virtual ~LcdController() = default;
  LcdController(const LcdController&) = delete;
  LcdController& operator=(const LcdController&) = delete;

  /// Each returns how long the controller is busy afterwards.
  virtual Time instruct(std::uint8_t instruction) = 0;
  virtual Time write(std::uint8_t data) = 0;

  virtual std::uint8_t read() = 0;

  /// The visible part of line 0 or 1, in UTF-8.
  [[nodiscard]] virtual std::string text(unsigned line) const = 0;
};

/// Stands for a cell that shows nothing readable.
inline constexpr const char* kUnreadable = "\uFFFD";

std::unique_ptr<LcdController> make_character_lcd();
std::unique_ptr<LcdController> make_font_lcd();

}  // namespace host
