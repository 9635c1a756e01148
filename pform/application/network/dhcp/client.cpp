// The DHCP client's task and its seven states.
#include "pform/application/network/dhcp/client.h"

#include <algorithm>
#include <limits>

#include "base/hex.h"
#include "pform/application/core/network_start.h"
#include "pform/application/core/reboot.h"
#include "pform/application/network/dhcp/exchange.h"
#include "pform/application/network/dhcp/interface.h"
#include "pform/application/network/dhcp/lease.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/nat.h"
#include "port/random.h"
#include "port/shell.h"

namespace orv {
namespace {

using namespace dhcp;

constexpr mxp_task_attr kTask{"DHCT", 10, 8192};
constexpr std::uint32_t kQueueDepth = 80;
constexpr mxp_events kQueueEvents = 21;

constexpr int kDiscoverTries = 2;
constexpr int kRequestTries = 10;
constexpr std::uint32_t kRebootNoticeSeconds = 3;
/// A server that refuses may well refuse again at once: the next discovery waits this long.
constexpr std::uint32_t kRefusalPauseSeconds = 4;
/// A lease may last far longer than the tick counter can count.
constexpr std::uint32_t kLongestTimerSeconds = 600;

enum Message : mxp_word { kResetMessage, kStartMessage, kTimerMessage };

/// What sets renewing and rebinding apart.
struct Extension {
  bool broadcast;
  const char* stage;
  const char* sending;
  const char* refused;
};

constexpr Extension kRenewing{false, "Renew", "DHCPC: Send (renewing)",
                              "DHCPC: RENEWING: got DHCPNAK. Fall back to IDLE"};
constexpr Extension kRebinding{true, "Rebind", "DHCPC: Send (rebinding)",
                               "DHCPC: REBINDING: got DHCPNAK. Fall back to IDLE"};

mxp_tcb* task = nullptr;
mxp_queue* queue = nullptr;
mxp_timer* GeneralTimer = nullptr;
dhcp_state CurrState = DHCP_IDLE;

Query DhcpMsgSend;
Terms terms;
network_data lease;
bool lease_applied = false;
/// Set by a NAK, until the next discovery has waited.
bool refused = false;
/// The tick at which the lease was last asked for. Its times count from there.
std::uint32_t ReqSentTime = 0;
std::int32_t time_delta = 0;

void trace(const char* text, SpyLevel level = SPY_EVENT) {
  Xspy(spy_key, level, "%s", text);
}

dhcp_state start_over(const char* why = nullptr, SpyLevel level = SPY_EVENT) {
  if (why != nullptr) trace(why, level);
  trace("DHCPC: Going INIT_STATE");
  return DHCP_INIT;
}

dhcp_state start_over_refused(const char* why) {
  refused = true;
  return start_over(why);
}

std::uint32_t seconds_since(std::uint32_t tick) {
  return (port::tickGet() - tick) / static_cast<std::uint32_t>(port::sysClkRateGet());
}

/// A server may well give times that are out of order.
std::uint32_t less(std::uint32_t seconds, std::uint32_t taken) {
  return seconds - std::min(seconds, taken);
}

std::uint32_t random_number() {
  return static_cast<std::uint32_t>(port::rand());
}

/// Whether the next message other than a reset is that one.
bool WaitForQueMsg(Message expected) {
  mxp_word message = kResetMessage;
  while (message == kResetMessage) {
    if (XqWait(queue, port::WAIT_FOREVER, &message) != MXP_OK) return false;
  }
  return message == expected;
}

/// False when a start message cuts the time short.
bool sit_out(std::uint32_t seconds) {
  for (; seconds > 0; seconds = less(seconds, kLongestTimerSeconds)) {
    XtmrStart(GeneralTimer, sec_2_ticks(std::min(seconds, kLongestTimerSeconds)), 0);
    if (!WaitForQueMsg(kTimerMessage)) {
      XtmrAbort(GeneralTimer);
      return false;
    }
  }
  return true;
}

[[noreturn]] void reboot_for_new_address() {
  full_display_lcd("IP Changed");
  port::printf("[DHCP] : Reboot because of change current ip\n");
  port::taskDelay(sec_2_ticks(kRebootNoticeSeconds));
  app_hw_reset();
}

void take_lease(const Reply& ack) {
  setDhcpInfo(ack, terms);
  trace("DHCPC: Received DHCP-REQ-ACK");
  terms.data.address = ack.yiaddr();
  Xspy(spy_key, SPY_EVENT, "DHCPC: Setting GW IP address to: %s", ack.yiaddr().text().c_str());
  // An ACK of no address leaves all as it is, and the client waits out its renewal time.
  if (!lease_applied && !ack.yiaddr().is_any()) {
    lease = terms.data;
    change_current_ip(lease);
    onDhcpcEvConfig(lease, 1);
    lease_applied = true;
  } else if (lease.address != ack.yiaddr()) {
    reboot_for_new_address();
  }
  read_granted_boot_file(ack, terms);
}

/// Asks for more time until `seconds` are used up. Nothing when they pass with no answer.
std::optional<dhcp_state> extend(const Extension& how, std::uint32_t seconds) {
  // Not on the leased address alone: a server broadcasts its refusal, even of a renewal.
  dhcpMsgInit({});
  DhcpMsgSend = mkDhcpRequestMsg(DhcpMsgSend.mac, random_number(), lease.address, std::nullopt);
  BackOff back_off;
  for (std::uint32_t sent_at = 0; seconds > 0; seconds = less(seconds, seconds_since(sent_at))) {
    const std::uint32_t wait = back_off.getNextTimeout();
    sent_at = port::tickGet();
    trace(how.sending);
    if (how.broadcast) {
      send_ifgateway(DhcpMsgSend);
    } else if (!send_to_server(DhcpMsgSend, terms.data.server)) {
      trace("DHCPC: Send (renewing) FAILED", SPY_MINOR);
      if (sit_out(wait)) continue;
      return start_over("DHCPC: Renewing sendto FAILED timeout interrupted - going to idle state",
                        SPY_MINOR);
    }
    const auto reply = rcvAndCheckDhcpMsg(DhcpMsgSend, Awaited::ack_or_nak, wait);
    if (!reply) continue;
    if (reply->type() == Type::nak) return start_over_refused(how.refused);
    setDhcpInfo(*reply, terms);
    read_extension(*reply, how.stage, lease);
    ReqSentTime = sent_at;
    return DHCP_BOUND;
  }
  return std::nullopt;
}

dhcp_state DHCP_idle() {
  return WaitForQueMsg(kStartMessage) ? DHCP_INIT : start_over();
}

dhcp_state DHCP_init() {
  if (ORV77XX_get_network_type() == NETWORK_TYPE_NAT) port::natPortEnable(0, false);
  dhcpMsgInit({});
  if (env_equals("NETWORK_MODE", "DHCP") || env_equals("NETWORK_MODE", "PPPD")) {
    lease.address = {};
    reset_current_ip();
  }
  if (refused) {
    refused = false;
    sit_out(kRefusalPauseSeconds);
  }
  DhcpMsgSend = mkDhcpDiscoverMsg(hwu_get_mac_address(), random_number() * random_number());
  ReqSentTime = port::tickGet();
  trace("DHCPC: Sending DHCP-DISCOVER");
  send_ifgateway(DhcpMsgSend);
  return DHCP_SELECTING;
}

dhcp_state DHCP_selecting() {
  const auto offer = waitChkReXmitMsg(DhcpMsgSend, Awaited::offer, kDiscoverTries);
  if (!offer) return start_over("DHCPC: (DISCOVER) waitChkReXmitMsg FAILED", SPY_MINOR);
  if (!read_offer(*offer, terms)) return DHCP_SELECTING;
  DhcpMsgSend =
      mkDhcpRequestMsg(DhcpMsgSend.mac, DhcpMsgSend.xid, terms.data.address, terms.data.server);
  trace("DHCPC: Sending DHCP-REQUEST");
  send_ifgateway(DhcpMsgSend);
  return DHCP_REQUESTING;
}

dhcp_state DHCP_requesting() {
  const auto reply = waitChkReXmitMsg(DhcpMsgSend, Awaited::ack_or_nak, kRequestTries);
  if (!reply) return start_over("DHCPC: No response to DHCP-REQUEST message. Move to IDLE state");
  if (reply->type() == Type::nak) {
    return start_over_refused("DHCPC: DHCP-REQUEST-NAK received. Move to IDLE state");
  }
  take_lease(*reply);
  return DHCP_BOUND;
}

dhcp_state DHCP_bound() {
  // On its own address, the socket does not gather the replies that are broadcast to others.
  dhcpMsgInit(lease.address);
  const std::uint32_t elapsed = seconds_since(ReqSentTime);
  const std::uint32_t renew_in = std::max<std::uint32_t>(less(terms.RenewTime, elapsed), 1);
  Xspy(spy_key, SPY_EVENT, "DHCPC: Bound - renew in %u seconds, rebind in %u seconds", renew_in,
       std::max(less(terms.RebindTime, elapsed), terms.RenewTime));
  return sit_out(renew_in) ? DHCP_RENEWING : start_over();
}

dhcp_state DHCP_renewing() {
  const std::uint32_t seconds = less(terms.RebindTime, terms.RenewTime);
  Xspy(spy_key, SPY_EVENT, "DHCPC: Renewing. Rebinding timeout is %u", seconds);
  if (const auto next = extend(kRenewing, seconds)) return *next;
  trace("DHCPC: RENEWING: renew timer expired, Start REBINDING");
  return DHCP_REBINDING;
}

dhcp_state DHCP_rebinding() {
  const std::uint32_t seconds = less(terms.LeaseTime, terms.RebindTime);
  Xspy(spy_key, SPY_EVENT, "DHCPC: REBINDING timeout %u", seconds);
  if (const auto next = extend(kRebinding, seconds)) return *next;
  return start_over("DHCPC: REBINDING, Was Reset or Lease time expired. Retry DISCOVER");
}

/// Each state's routine returns the next state.
constexpr std::array Fsm = {DHCP_idle,  DHCP_init,     DHCP_selecting, DHCP_requesting,
                            DHCP_bound, DHCP_renewing, DHCP_rebinding};

void DHCP_task(mxp_word /*unused*/) {
  for (;;) CurrState = Fsm[CurrState]();
}

bool fail(const char* why) {
  trace(why, SPY_MAJOR);
  return false;
}

bool create_client() {
  // The task must not run before its queue and its timer exist.
  const port::PreemptionLock lock;
  if (XtCreate(kTask, DHCP_task, 0, &task) != MXP_OK) {
    return fail("DHCPC: Error creating DHCP Client task");
  }
  if (XqCreate({"DHCQ", kQueueDepth, task, kQueueEvents}, &queue) != MXP_OK) {
    fail("DHCPC: Error creating DHCP Client MSG Queue");
  }
  return XtmrCreate(0, queue, kTimerMessage, &GeneralTimer) == MXP_OK ||
         fail("DHCPC: Error creating timer for DHCP Client");
}

/// Nothing sends a release; the shell can show what one would be.
void show_release(std::uint32_t server, std::uint32_t address) {
  const Query release = mkDhcpReleaseMsg(hwu_get_mac_address(), DhcpMsgSend.xid,
                                         base::Ipv4Address(address), base::Ipv4Address(server));
  std::array<char, 2 * sizeof release.bytes> digits;
  base::to_hex(release.bytes, digits);
  port::console_write({digits.data(), digits.size()});
}

}  // namespace

int dhcpc_init(std::uint16_t spy_level) {
  if (task != nullptr) return 0;
  spy_key = kv_spy_table_add_entry("DHCPC", spy_level);
  if (!create_client()) return 0;
  port::printf("[BOOTMSG] DHCPC: DHCP Client Enabled and Initialized\n");
  if (dhcpc_start() == 0) fail("DHCPC: Error to start dhcpc_start()");
  return 1;
}

int dhcpc_start() {
  if (XqPost(queue, kStartMessage) != MXP_OK) return fail("DHCPC: dhcpc_start(): XqPost Error!");
  port::printf("[BOOTMSG] DHCPC: Activated\n");
  return 1;
}

int dhcpc_reset() {
  return XqPost(queue, kResetMessage) == MXP_OK || fail("DHCPC: gw_dhcpReset(): XqPost Error!");
}

dhcp_state get_current_dhcp_status() {
  return CurrState;
}

port::Ticks sec_2_ticks(std::uint32_t seconds) {
  return static_cast<port::Ticks>(std::min<std::int64_t>(
      std::int64_t{seconds} * port::sysClkRateGet(), std::numeric_limits<port::Ticks>::max()));
}

SHELL_ROUTINE(dhcpc_start);
SHELL_ROUTINE(dhcpc_reset);
SHELL_ROUTINE(get_current_dhcp_status);
SHELL_ROUTINE(sec_2_ticks);
SHELL_ROUTINE_AS(gw_dhcpGetRebindTime, [] { return terms.RebindTime; });
SHELL_ROUTINE_AS(get_NumOfDnsAddr, [] { return lease.dns_count; });
SHELL_ROUTINE_AS(updateDhcpTime, [](std::int32_t delta) { time_delta = delta; });
SHELL_ROUTINE_AS(DHCP_set_Ethernet_route, [] { return DHCP_set_Ethernet_route(terms); });
SHELL_ROUTINE_AS(DHCP_reset_Ethernet_route, [] { DHCP_reset_Ethernet_route(terms); });
SHELL_ROUTINE_AS(mkDhcpReleaseMsg, show_release);

}  // namespace orv
