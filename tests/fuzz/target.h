// What a fuzz target is: one reader of outside bytes, made ready to be given anything.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace tests::fuzz {

/// The constructor brings the reader to where the input is to find it. One in a process.
class Target {
 public:
  virtual ~Target() = default;

  /// A fault ends the process. Returns whether the reader did the work that a sound input asks of
  /// it, which is how a corpus shows that it still gets past the first checks.
  virtual bool try_input(base::Bytes input) = 0;
};

/// By name, which is also that of the target's corpus.
std::map<std::string_view, std::unique_ptr<Target> (*)()>& targets();

/// Defining one enters a target in `targets`.
template <class Kind, auto... kArguments>
struct Listed {
  explicit Listed(std::string_view name) {
    targets()[name] = []() -> std::unique_ptr<Target> {
      return std::make_unique<Kind>(kArguments...);
    };
  }
};

/// A heap block of just its size, so that the sanitizer sees a read past the end.
using Piece = std::vector<std::uint8_t>;

/// An input that stands for several packets or files has a line of "--" between them. Unlike a
/// length in front of each, that survives a mutation that adds or removes bytes.
std::vector<Piece> pieces_of(base::Bytes input);

/// Ends the process as a crash would, unless the promise holds.
void require(bool holds, const char* promise);

}  // namespace tests::fuzz
