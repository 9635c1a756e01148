// The file that holds the flash's content, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace host {

/// The file is mapped, so it is current whenever and however the program ends. It is locked against
/// other telephones for as long as this object lives.
class FlashFile {
 public:
  using Content = std::function<std::vector<std::uint8_t>()>;

  /// A missing file is made, for its owner alone, with what `new_content` gives. One that is in
  /// use, or not the flash's size, is left untouched. Throws `std::runtime_error` with a line that
  /// says what is wrong.
  FlashFile(const std::string& path, const Content& new_content);
  /// Takes over the `descriptor` of an earlier start, which still holds the lock.
  explicit FlashFile(int descriptor);
  ~FlashFile();
  FlashFile(const FlashFile&) = delete;
  FlashFile& operator=(const FlashFile&) = delete;

  [[nodiscard]] base::MutableBytes bytes() const { return bytes_; }
  [[nodiscard]] int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
  base::MutableBytes bytes_;
};

}  // namespace host
