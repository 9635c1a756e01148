// What the signalling tests share: bytes written out, and the times of a telephone's reports.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/registered.h"

namespace tests::signalling {

using lab::Dialect;
using lab::Octets;
using testing::ElementsAre;
using testing::IsEmpty;

/// Hexadecimal bytes, with blanks anywhere, and texts between single quotes.
inline Octets octets(std::string_view written) {
  Octets bytes;
  while (!(written = base::trim(written)).empty()) {
    if (written.starts_with('\'')) {
      written.remove_prefix(1);
      for (const char c : base::take_field(written, '\'')) bytes.push_back(c);
    } else {
      bytes.push_back(base::parse_number<std::uint8_t>(written.substr(0, 2), 16).value());
      written.remove_prefix(2);
    }
  }
  return bytes;
}

inline std::string zeros(std::size_t bytes) {
  return " " + std::string(2 * bytes, '0') + " ";
}

inline lab::Order normal(std::uint8_t id, std::string_view payload) {
  return {lab::kNormal, id, octets(payload)};
}

inline lab::Order large(std::uint8_t id, std::string_view payload) {
  return {lab::kLarge, id, octets(payload)};
}

/// A message whose only meaning is in its header.
inline lab::Order header_order(std::uint8_t header_class, std::uint8_t header_code = 0) {
  return {lab::kLarge, 2, {}, header_class, header_code};
}

/// A lab time, give or take what the tasks' pauses and the lab's steps add.
inline auto about(lab::Time time, lab::Time margin = 300ms) {
  return testing::AllOf(testing::Ge(time - margin), testing::Le(time + margin));
}

inline std::vector<lab::Time> gaps(const std::vector<lab::Report>& reports) {
  std::vector<lab::Time> between;
  for (std::size_t i = 1; i < reports.size(); ++i) {
    between.push_back(reports[i].at - reports[i - 1].at);
  }
  return between;
}

/// Runs a fixture's tests in both dialects.
template <class Fixture>
class InEachDialect : public Fixture, public testing::WithParamInterface<Dialect> {
 protected:
  InEachDialect() : Fixture({.dialect = GetParam()}) {}
  static bool is_kp() { return GetParam() == Dialect::kp; }
};

template <class Fixture, Dialect dialect>
class In : public Fixture {
 protected:
  In() : Fixture({.dialect = dialect}) {}
};

}  // namespace tests::signalling
