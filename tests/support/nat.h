// A telephone in NAT mode, whose LAN is 10.1.0.0/24 because its PC side has the lab's usual subnet.
#pragma once

#include <fstream>
#include <sstream>

#include "tests/support/system_test.h"

namespace tests {

inline constexpr base::Ipv4Address kNatCallServer{10, 1, 0, 2};

/// Extension 201 is 10.1.0.21, and so on. Settings that `setup` already has are kept.
inline lab::TelephoneSetup nat_extension(int number, lab::TelephoneSetup setup = {}) {
  setup.settings.merge(static_address({10, 1, 0, static_cast<std::uint8_t>(number - 180)}));
  setup.settings.insert({{"NET_NAT_MODE", "TRUE"},
                         {"SYSTEM_IP", kNatCallServer.text().c_str()},
                         {"PHONE_ID", std::to_string(number)},
                         {"PHONE_PASS", "5873"}});
  return setup;
}

/// Offsets in the configuration record.
inline constexpr std::size_t kTcpMapAddress = 20591;
inline constexpr std::size_t kTcpMapPort = kTcpMapAddress + 20 * 16;
inline constexpr std::size_t kUdpMapAddress = 21031;
inline constexpr std::size_t kUdpMapPort = kUdpMapAddress + 20 * 16;
inline constexpr std::size_t kReservation = 21471;

/// No command sets port maps or reservations. This writes into the saved record of a telephone that
/// has started, for its next start.
inline void write_into_record(const lab::Telephone& phone, std::size_t offset,
                              std::string_view bytes) {
  constexpr std::string_view kName = "gwconf";
  std::fstream flash(phone.flash_file(), std::ios::in | std::ios::out | std::ios::binary);
  std::ostringstream content;
  content << flash.rdbuf();
  // The record follows its name, and begins with the byte 3.
  const std::size_t record = content.view().rfind(std::string(kName) + '\x03') + kName.size();
  flash.seekp(static_cast<std::streamoff>(record + offset)) << bytes << std::flush;
}

}  // namespace tests
