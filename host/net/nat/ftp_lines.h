// The lines in which FTP names an address: "PORT", "EPRT" and the reply 227.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/address.h"

namespace host::net::nat {

/// Where such a line asks its peer to connect.
struct FtpInvitation {
  base::Endpoint endpoint;
  /// The text around the address.
  std::string_view before;
  std::string_view after;
  bool extended = false;

  /// Nothing unless the data begins with one whole such line.
  static std::optional<FtpInvitation> read(std::string_view data);
  /// The same data, naming another endpoint.
  [[nodiscard]] std::string naming(base::Endpoint other) const;
};

}  // namespace host::net::nat
