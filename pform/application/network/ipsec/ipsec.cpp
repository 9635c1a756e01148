// The protection of a call: a tunnel to its far end, from the start of the media to their stop.
#include "pform/application/network/ipsec/ipsec.h"

#include <optional>

#include "pform/application/network/ipsec/set_up.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

int g_bIPSecLastCallUsing = 0;
int g_bIPSecConfigured = 0;
int g_bIPSecCallDirect = 0;

/// What the tunnel was opened with.
base::FixedText<15> open_local;
base::FixedText<15> open_peer;

}  // namespace

int ipsec_open(std::string_view peer) {
  if (ipsec_is_open_for(peer)) return 1;
  ipsec_close();
  const auto local = hwu_get_ip_address().value_or(base::Ipv4Address{}).text();
  if (ipsecIKETunnelInit(local, peer) != 0) return 0;
  open_local = local;
  open_peer = peer;
  g_bIPSecLastCallUsing = 1;
  port::printf("======= IPSEC Open \n\n");
  return 1;
}

int ipsec_close() {
  if (g_bIPSecLastCallUsing != 1) return 1;
  g_bIPSecLastCallUsing = 0;
  ipsecMKMNullTransportClose(open_local, open_peer);
  open_peer.clear();
  port::printf("======= IPSEC Close \n\n");
  return 1;
}

int ipsec_get_status() {
  return g_bIPSecLastCallUsing;
}

bool ipsec_is_open_for(std::string_view peer) {
  return g_bIPSecLastCallUsing == 1 && !peer.empty() && open_peer == peer;
}

SHELL_ROUTINE(ipsec_open);
SHELL_ROUTINE_AS(ipsec_close,
                 [](std::optional<std::string_view> /*peer*/) { return ipsec_close(); });
SHELL_ROUTINE(ipsec_get_status);
SHELL_ROUTINE_AS(ipsec_set_status, [](int status) { g_bIPSecLastCallUsing = status; });
SHELL_ROUTINE_AS(ipsec_get_configured, [] { return g_bIPSecConfigured; });
SHELL_ROUTINE_AS(ipsec_set_configured, [](int flag) { g_bIPSecConfigured = flag; });
SHELL_ROUTINE_AS(ipsec_get_call_direct, [] { return g_bIPSecCallDirect; });
SHELL_ROUTINE_AS(ipsec_set_call_direct, [](int flag) { g_bIPSecCallDirect = flag; });

}  // namespace orv
