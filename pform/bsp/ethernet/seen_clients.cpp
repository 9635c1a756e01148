// The stations on the PC side that have asked for DHCP.
#include "pform/bsp/ethernet/seen_clients.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

/// The oldest first.
std::array<base::MacAddress, 256> g_p_mac_list_base;
std::size_t listed = 0;

std::span<base::MacAddress> clients() {
  return std::span(g_p_mac_list_base).first(listed);
}

void mac_list_alldelete() {
  listed = 0;
}

void mac_list_printall() {
  const port::PreemptionLock lock;
  for (int position = 0; const base::MacAddress& client : clients()) {
    const auto& b = client.bytes;
    port::printf(" %3d: mac = %02x%02x%02x-%02x%02x%02x\n", position++, b[0], b[1], b[2], b[3],
                 b[4], b[5]);
  }
}

std::optional<base::FixedText<12>> get_first_maclist() {
  const port::PreemptionLock lock;
  if (clients().empty()) return std::nullopt;
  const auto& b = clients().front().bytes;
  return base::FixedText<12>::format("%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4],
                                     b[5]);
}

}  // namespace

bool mac_list_addone(base::MacAddress address) {
  const port::PreemptionLock lock;
  if (mac_list_is_exist(address)) return false;
  if (listed == g_p_mac_list_base.size()) {
    std::shift_left(g_p_mac_list_base.begin(), g_p_mac_list_base.end(), 1);
  } else {
    ++listed;
  }
  clients().back() = address;
  return true;
}

bool mac_list_is_exist(base::MacAddress address) {
  const port::PreemptionLock lock;
  return std::ranges::count(clients(), address) != 0;
}

SHELL_ROUTINE(mac_list_alldelete);
SHELL_ROUTINE(mac_list_printall);
SHELL_ROUTINE(get_first_maclist);

}  // namespace orv
