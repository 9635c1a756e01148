// The figures that a telephone is held to, and how each is measured.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace lab::bench {

struct Figure {
  enum class Bound { at_least, at_most };

  /// For the command line.
  std::string_view name;
  std::string_view what;
  Bound bound;
  double goal;
  std::string_view unit;
  /// Only the figures of a crowd take notice of the number of telephones, which must be even.
  double (*measure)(std::size_t telephones);

  [[nodiscard]] bool is_met_by(double value) const {
    return bound == Bound::at_least ? value >= goal : value <= goal;
  }
};

std::span<const Figure> figures();

}  // namespace lab::bench
