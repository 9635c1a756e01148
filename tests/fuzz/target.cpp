// The list of targets, and what they all need.
#include "tests/fuzz/target.h"

#include <cstdio>
#include <cstdlib>

namespace tests::fuzz {

std::map<std::string_view, std::unique_ptr<Target> (*)()>& targets() {
  static std::map<std::string_view, std::unique_ptr<Target> (*)()> all;
  return all;
}

std::vector<Piece> pieces_of(base::Bytes input) {
  constexpr std::string_view kBetween = "\n--\n";
  constexpr std::size_t kMost = 32;
  std::vector<Piece> pieces;
  for (std::string_view rest = base::as_text(input); !rest.empty() && pieces.size() < kMost;) {
    const std::string_view piece = rest.substr(0, rest.find(kBetween));
    pieces.emplace_back(piece.begin(), piece.end());
    rest.remove_prefix(std::min(rest.size(), piece.size() + kBetween.size()));
  }
  return pieces;
}

void require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "Broken: %s\n", promise);
  std::abort();
}

}  // namespace tests::fuzz
