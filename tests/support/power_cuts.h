// Which power cuts a sweep makes, as ORV_POWER_CUTS chooses them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace tests {

/// The cuts to make in a change of `operations`, by ORV_POWER_CUTS: when unset, about
/// `cuts_in_check` spread evenly over it and the last; "all" every one; "all:K/N" every Nth of them
/// from the Kth, counted from 0; a number, that cut alone.
inline std::vector<std::uint64_t> cuts_for(std::uint64_t operations, std::uint64_t cuts_in_check) {
  const char* const wanted = std::getenv("ORV_POWER_CUTS");
  std::string_view choice = wanted != nullptr ? wanted : "";
  if (const auto alone = base::parse_number<std::uint64_t>(choice)) return {*alone};
  const bool every_one = base::take_field(choice, ':') == "all";
  const auto first = base::parse_number<std::uint64_t>(base::take_field(choice, '/'));
  const auto parts = base::parse_number<std::uint64_t>(choice);
  const std::uint64_t stride =
      every_one ? parts.value_or(1) : std::max<std::uint64_t>(1, operations / cuts_in_check);
  std::vector<std::uint64_t> cuts;
  for (std::uint64_t cut = 1 + (every_one ? first.value_or(0) : 0); cut <= operations;
       cut += stride) {
    cuts.push_back(cut);
  }
  if (!every_one && cuts.back() != operations) cuts.push_back(operations);
  return cuts;
}

}  // namespace tests
