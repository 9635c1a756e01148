// The addresses of the PC side, and who has them. Its user does the locking.
#pragma once

#include <array>
#include <optional>

#include "pform/application/network/dhcp_server/request.h"

namespace orv::dhcps {

inline constexpr std::uint32_t kCleanUpSeconds = 40;

struct dhcps_lease_entry {
  /// Free at 0. An entry with one left is pending: the next clean-up frees it.
  std::uint16_t clean_ups_left = 0;
  base::Ipv4Address address;
  Identity client_id;
  Identity hardware;
  /// For `hardware` alone, which it keeps while it is free.
  bool reserved = false;
};

class LeaseTable {
 public:
  /// 192.168.100.2 to 192.168.100.200
  static constexpr std::size_t kSize = 199;

  /// Every address is free, and those that the configuration record names are reserved.
  void fill();
  void dhcps_ClearLeaseTable();

  /// Nothing when no address is left.
  std::optional<Answer> discover(const Request& request);
  Answer request(const Request& request);
  void release(const Request& request);
  /// Every `kCleanUpSeconds`. An offer outlasts one, and an acknowledged address its lease.
  void clean_up();

  void print() const;

 private:
  template <class Predicate>
  dhcps_lease_entry* find(Predicate wanted);

  std::array<dhcps_lease_entry, kSize> entries_{};
};

}  // namespace orv::dhcps
