// The server's tasks, its state and its shell routines.
#include "pform/application/network/dhcp_server/server.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/network/dhcp/client.h"
#include "pform/application/network/dhcp_server/lease_table.h"
#include "pform/application/network/raw_frame.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/ethernet/seen_clients.h"
#include "pform/bsp/mac_address.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/socket.h"
#include "port/sync.h"

namespace orv {
namespace {

using namespace dhcps;

constexpr std::size_t kLongestRequest = 2048;
constexpr std::uint8_t kReplyTimeToLive = 128;
constexpr std::uint32_t kCleanUpQueueDepth = 80;

enum class State { initialising = 1, active = 3, suspended = 4 };

std::uint32_t dhcpEnabled = 1;
std::uint32_t dhcpsDebug = 0;
State dhcpsState = State::initialising;
LeaseTable dhcpsLeaseTab;
port::SemId table_lock = port::SemId::none;
port::SocketId server_socket = port::SocketId::none;
mxp_queue* clean_up_queue = nullptr;

/// Returns 0, for the caller that gives up with it.
int trace(const char* line, SpyLevel level = SPY_EVENT) {
  Xspy(main_mcb.mcb_spy_dhcps, level, "%s", line);
  return 0;
}

/// A broadcast from the LAN reaches the socket too, and must not be answered.
bool chk_mac_and_port(const Request& request) {
  return ORV77XX_get_network_type() == NETWORK_TYPE_NAT && mac_list_is_exist(request.mac);
}

std::array<base::Ipv4Address, 2> dns_servers() {
  const auto parsed = [](std::string_view text) {
    return base::Ipv4Address::parse(text).value_or(base::Ipv4Address{});
  };
  const std::array from_ppp = {parsed(main_mcb.ppp_dns1), parsed(main_mcb.ppp_dns2)};
  if (!from_ppp[0].is_any() || !from_ppp[1].is_any()) return from_ppp;
  return {parsed(env_text("DNS1")), parsed(env_text("DNS2"))};
}

bool dhcps_send_if_cmci(base::Bytes message) {
  std::array<std::uint8_t, kLongestRawFrame> buffer{};
  const auto frame = build_udp_broadcast({sysEnetAddrGet(kPcMacUnit),
                                          {kServerAddress, dhcp::kServerPort},
                                          dhcp::kClientPort,
                                          kReplyTimeToLive,
                                          message},
                                         buffer);
  port::EndDevice* const device = getEndObj(kPcMacUnit);
  if (device == nullptr) trace("DHCPS: Unable to find the interface", SPY_MINOR);
  return frame && device != nullptr && cpmac_p_END_send(device, *frame) == 0;
}

std::optional<Answer> answer_to(const Request& request) {
  const port::SemLock lock(table_lock);
  switch (request.type) {
    case dhcp::Type::discover: {
      trace("DHCPS: Received DISCOVER message");
      const auto offer = dhcpsLeaseTab.discover(request);
      if (!offer) trace("DHCPS: Lease table full. No more addresses to offer", SPY_MINOR);
      return offer;
    }
    case dhcp::Type::request:
      trace("DHCPS: Received REQUEST message");
      return dhcpsLeaseTab.request(request);
    case dhcp::Type::release:
      trace("DHCPS: Received RELEASE message");
      dhcpsLeaseTab.release(request);
      return std::nullopt;
    default:
      trace("DHCPS: Unsupported message type");
      return std::nullopt;
  }
}

void serve(base::Bytes datagram) {
  trace("DHCPS: receive DHCP packet ");
  const auto request = Request::read(datagram);
  if (!request) return;
  trace("DHCPS: parsing packet ");
  if (dhcpsDebug != 0) {
    gw_dhcpsPrintDhcpMsg(*request);
    const auto& mac = request->mac.bytes;
    Xspy(main_mcb.mcb_spy_dhcps, SPY_EVENT,
         "DHCPS: The client MAC addres :%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2],
         mac[3], mac[4], mac[5]);
  }
  if (!chk_mac_and_port(*request)) {
    if (dhcpsDebug != 0) trace("DHCPS: *********** But, not inner of cpmac1 so continue ");
    return;
  }
  trace("DHCPS: ********** OK, inner of cpmac1 so go ");
  static std::array<std::uint8_t, kLongestRequest> buffer;
  if (const auto answer = answer_to(*request)) {
    const auto reply = write_reply(*request, *answer, dns_servers(), buffer);
    const bool sent = reply && dhcps_send_if_cmci(*reply);
    trace(sent ? "DHCPS: Sent response message" : "DHCPS: Error in send_if_cmci()");
  }
}

void server_task(mxp_word /*argument*/) {
  static std::array<std::uint8_t, kLongestRequest> datagram;
  for (int size = 0; (size = port::recvfrom(server_socket, datagram)) != port::ERROR;) {
    if (dhcpsState == State::active && dhcpEnabled != 0) {
      serve(std::span(datagram).first(static_cast<std::size_t>(size)));
    } else {
      trace("DHCPS: Suspended. So Ignoring the packet");
    }
  }
  trace("DHCPS: recvfrom() error", SPY_MAJOR);
  XtDelete(nullptr);
}

void clean_up_task(mxp_word /*argument*/) {
  for (mxp_word tick = 0; XqWait(clean_up_queue, port::WAIT_FOREVER, &tick) == MXP_OK;) {
    const port::SemLock lock(table_lock);
    if (dhcpsState == State::active) dhcpsLeaseTab.clean_up();
  }
  XtDelete(nullptr);
}

int open_socket() {
  server_socket = port::socket(port::SocketType::udp);
  if (server_socket == port::SocketId::none) return trace("DHCPS: socket() error", SPY_MAJOR);
  if (port::setsockopt(server_socket, port::SocketOption::broadcast, 1) != port::OK) {
    return trace("DHCPS: setsockopt() error", SPY_MAJOR);
  }
  if (port::bind(server_socket, {{}, dhcp::kServerPort}) != port::OK) {
    return trace("DHCPS: bind() error", SPY_MAJOR);
  }
  return 1;
}

int start_tasks() {
  const port::PreemptionLock until_all_exist;
  if (XtCreate({"DHST", 12, 8192}, server_task, 0, nullptr) != MXP_OK) {
    return trace("DHCPS: Error creating DHCP server task.", SPY_MAJOR);
  }
  mxp_tcb* cleaner = nullptr;
  if (XtCreate({"DHSC", 11, 8192}, clean_up_task, 0, &cleaner) != MXP_OK) {
    trace("DHCPS: Error creating DHCP table cleanup task.", SPY_MINOR);
  }
  if (XqCreate({"DHCPS_TBL_Q", kCleanUpQueueDepth, cleaner, 1}, &clean_up_queue) != MXP_OK) {
    return trace("DHCPS: Error creating TCB Queue for DHCP table cleanup", SPY_MAJOR);
  }
  mxp_timer* timer = nullptr;
  if (XtmrCreate(0, clean_up_queue, 0, &timer) != MXP_OK) {
    return trace("DHCPS: Error creating TCB timer for DHCP table cleanup", SPY_MAJOR);
  }
  XtmrStart(timer, sec_2_ticks(kCleanUpSeconds), sec_2_ticks(kCleanUpSeconds));
  return 1;
}

void enter(State state) {
  const port::SemLock lock(table_lock);
  dhcpsLeaseTab.dhcps_ClearLeaseTable();
  dhcpsState = state;
}

int gw_dhcpsSuspend() {
  if (dhcpsState == State::initialising) return 0;
  if (dhcpsState == State::active) trace("DHCPS: Suspended");
  enter(State::suspended);
  return 1;
}

int gw_dhcpsSetEnableFlag(bool enable) {
  dhcpEnabled = enable ? 1 : 0;
  trace(enable ? "DHCPS: Set DHCP Server mode to 'Enable'"
               : "DHCPS: Set DHCP Server mode to 'Disable'");
  return 1;
}

bool gw_dhcpsGetEnableFlag() {
  return dhcpEnabled != 0;
}

bool gw_dhcpsGetActiveState() {
  return dhcpsState == State::active;
}

const char* gw_dhcpsGetDhcpsStatusString() {
  if (!gw_dhcpsGetEnableFlag()) return "DHCP Server Disabled";
  return gw_dhcpsGetActiveState() ? "DHCP Server Active" : "DHCP Server Inactive";
}

void gw_dhcpsPrintDhcpsStatus() {
  port::printf("%s\n", gw_dhcpsGetDhcpsStatusString());
}

void gw_dhcpsPrintDhcpsTable() {
  if (!gw_dhcpsGetEnableFlag() || !gw_dhcpsGetActiveState()) {
    trace("DHCPS: Local DHCP server not enabled ");
    return;
  }
  const port::SemLock lock(table_lock);
  dhcpsLeaseTab.print();
}

}  // namespace

int gw_dhcpsInit() {
  if (dhcpEnabled == 0) {
    trace("DHCPS: DHCP Server Disabled");
    return 1;
  }
  table_lock = port::semBCreate(port::SemState::full);
  dhcpsLeaseTab.fill();
  if (open_socket() == 0 || start_tasks() == 0) return 0;
  dhcpsState = State::suspended;
  port::printf("[BOOTMSG] DHCPS: DHCP Server Enabled and Initialized\n");
  return 1;
}

int gw_dhcpsActivate() {
  if (dhcpsState != State::suspended) return 1;
  enter(State::active);
  port::printf("[BOOTMSG] DHCPS: Activated\n");
  return 1;
}

SHELL_ROUTINE(gw_dhcpsActivate);
SHELL_ROUTINE(gw_dhcpsSuspend);
SHELL_ROUTINE(gw_dhcpsSetEnableFlag);
SHELL_ROUTINE(gw_dhcpsGetEnableFlag);
SHELL_ROUTINE(gw_dhcpsGetActiveState);
SHELL_ROUTINE(gw_dhcpsGetDhcpsStatusString);
SHELL_ROUTINE(gw_dhcpsPrintDhcpsStatus);
SHELL_ROUTINE(gw_dhcpsPrintDhcpsTable);
SHELL_VARIABLE(dhcpEnabled);
SHELL_VARIABLE(dhcpsDebug);

}  // namespace orv
