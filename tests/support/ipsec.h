// What the tests of IPsec share.
#pragma once

#include "tests/support/registered.h"

namespace tests {

inline void turn_ipsec_on(lab::Telephone& phone) {
  phone.shell(R"(dbgcmd "set net ipsec on")");
}

/// A shell line that calls a routine with texts.
inline std::string shell_call(std::string line, std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) line.append(" \"").append(text).append("\",");
  line.pop_back();
  return line;
}

}  // namespace tests
