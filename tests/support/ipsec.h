// What the tests of IPsec share.
#pragma once

#include <fstream>
#include <sstream>

#include "tests/support/registered.h"

namespace tests {

/// Sets the byte in the stored configuration record, and has the telephone read that again.
inline void turn_ipsec_on(lab::Telephone& phone) {
  constexpr std::string_view kName = "gwconf";
  constexpr std::size_t kIpsecByte = 25282;
  std::fstream flash(phone.flash_file(), std::ios::in | std::ios::out | std::ios::binary);
  std::ostringstream content;
  content << flash.rdbuf();
  const std::size_t name = content.view().rfind(std::string(kName) + '\x03');
  flash.seekp(static_cast<std::streamoff>(name + kName.size() + kIpsecByte)).put(1).flush();
  phone.shell("appConfigRestore");
}

/// A shell line that calls a routine with texts.
inline std::string shell_call(std::string line, std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) line.append(" \"").append(text).append("\",");
  line.pop_back();
  return line;
}

}  // namespace tests
