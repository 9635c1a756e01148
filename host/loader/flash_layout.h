// Where the boot loader puts the sections of the flash. The firmware works out the same.
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace host {

struct Section {
  std::uint32_t offset;
  std::uint32_t size;

  [[nodiscard]] constexpr std::uint32_t end() const { return offset + size; }
  [[nodiscard]] constexpr base::MutableBytes in(base::MutableBytes flash) const {
    return flash.subspan(offset, size);
  }
};

inline constexpr Section kLoaderSection{0, 124 * 1024};
/// It begins with the block behind the loader's last.
inline constexpr Section kBank1Section{0x2'0000, 0x1B'0000};
inline constexpr Section kBank2Section{kBank1Section.end(), 0x1B'0000};
inline constexpr Section kDspSection{kBank2Section.end(), 0x5'0000};
inline constexpr Section kEnvironmentSection{kDspSection.end(), 0x1'0000};

}  // namespace host
