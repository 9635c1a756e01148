// The saved PPPoE session, and the two frames that end it.
#include "pform/application/network/pppoe/old_session.h"

#include "base/bytes.h"
#include "pform/application/network/raw_frame.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint16_t kEtherTypeDiscovery = 0x8863;
constexpr std::uint16_t kEtherTypeSession = 0x8864;
constexpr std::uint8_t kVersionAndType = 0x11;
constexpr std::uint8_t kCodeSessionData = 0x00;
constexpr std::uint8_t kCodePadt = 0xA7;
constexpr std::size_t kHeaderSize = 20;

/// LCP, Terminate-Request, its identifier, and its length.
constexpr std::array<std::uint8_t, 6> kTerminateRequest{0xC0, 0x21, 0x05, 0x02, 0x00, 0x04};

base::MacAddress gDESTINATION_MAC;
std::uint16_t gPPPoE_Session = 0;

void send_in_old_session(std::uint16_t ether_type, std::uint8_t code, base::Bytes payload) {
  std::array<std::uint8_t, kHeaderSize + kTerminateRequest.size()> frame{};
  base::ByteWriter out(frame);
  out.bytes(gDESTINATION_MAC.bytes).bytes(hwu_get_mac_address().bytes).be16(ether_type);
  out.u8(kVersionAndType).u8(code).be16(gPPPoE_Session);
  out.be16(static_cast<std::uint16_t>(payload.size())).bytes(payload);
  send_data(out.written());
}

void send_lcpt() {
  send_in_old_session(kEtherTypeSession, kCodeSessionData, kTerminateRequest);
}

void send_padt() {
  send_in_old_session(kEtherTypeDiscovery, kCodePadt, {});
}

}  // namespace

void set_pppoe_info_for_fast_connection() {
  // Another frame may come while the first setting is written.
  const auto session = base::FixedText<4>::format("%x", PPPoE_Session);
  const auto concentrator = DESTINATION_MAC.text();
  sys_setenv("PPPOE_SESSION", session);
  sys_setenv("PPPOE_DESTMAC", concentrator);
}

void get_pppoe_info_for_fast_connection() {
  gPPPoE_Session = base::leading_number<std::uint16_t>(env_text("PPPOE_SESSION"), 16);
  gDESTINATION_MAC =
      base::MacAddress::parse(env_text("PPPOE_DESTMAC")).value_or(base::MacAddress());
}

void close_old_pppoe_connection() {
  send_lcpt();
  send_padt();
}

SHELL_ROUTINE(set_pppoe_info_for_fast_connection);
SHELL_ROUTINE(get_pppoe_info_for_fast_connection);
SHELL_ROUTINE(close_old_pppoe_connection);

}  // namespace orv
