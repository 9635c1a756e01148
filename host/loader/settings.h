// The boot loader's own reading and writing of the environment section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace host {

/// Works on the flash's content directly, while the processor is not running.
class Settings {
 public:
  /// `flash` is the whole flash.
  explicit Settings(base::MutableBytes flash);

  /// Whether the section begins with its version text.
  [[nodiscard]] bool formatted() const;

  [[nodiscard]] std::optional<std::string> get(std::string_view name) const;

  /// Throws `std::runtime_error`, with nothing changed, when the name is empty or there is no room.
  void set(std::string_view name, std::string_view value);

  /// Writes the section afresh: the version text, and the settings that can still be read.
  void compact();

 private:
  base::MutableBytes section_;
};

}  // namespace host
