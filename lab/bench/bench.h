// Measures the figures and prints them as a table.
#pragma once

#include <cstddef>
#include <string>

namespace lab::bench {

struct Setup {
  /// The name of one figure; all of them when empty.
  std::string only;
  /// The size of the crowd: an even number.
  std::size_t telephones = 200;
};

/// A goal that is missed is marked, and is no error. A telephone that does not work throws
/// `std::runtime_error`.
void run(const Setup& setup);

}  // namespace lab::bench
