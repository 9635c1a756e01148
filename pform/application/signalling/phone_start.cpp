// The registration request.
#include "pform/application/signalling/phone_start.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/digits.h"
#include "pform/application/signalling/transport.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "pform/models/model.h"

namespace orv {
namespace {

constexpr std::size_t kKpPayloadBytes = 60;
constexpr std::size_t kHxrPayloadBytes = 80;
constexpr std::size_t kIdBytes = 16;
constexpr std::size_t kPasswordBytes = 8;

struct Credentials {
  base::Ipv4Address server;
  base::FixedText<kIdBytes> id;
  std::string_view password;
};

EnvValue version_text() {
  return env_text(env_number("IMAGE_INDEX") == 1 ? "IMAGE1_VER" : "IMAGE2_VER");
}

/// A plug-and-play telephone is known by its MAC address.
base::FixedText<kIdBytes> login_id(std::string_view configured) {
  if (app_get_pnp_enable()) return nibble_to_string(hwu_get_mac_address().bytes);
  return configured;
}

std::uint8_t terminal_type(TerminalType type) {
  return sysLCD_Type_Get() == LCD_TYPE_KOR ? type.font_lcd : type.character_lcd;
}

std::uint8_t preferred_codec_class() {
  if (gw_config_record.coding_type == kCodingG729A) return 2;
  return gw_config_record.coding_type == kCodingG711Ulaw ? 1 : 0;
}

void write_addresses(base::ByteWriter& out, base::Ipv4Address server) {
  out.be32(server.value).be32(kp_mcb.phone_ip.value).bytes(hwu_get_mac_address().bytes);
}

void kp_make_kp_phone_start(base::ByteWriter out, const Credentials& login) {
  str_2_nib(version_text(), out.reserve(2));
  write_addresses(out, login.server);
  out.fill(2).text(login.id, kIdBytes).text(login.password, kPasswordBytes);
  out.u8(terminal_type(model().kp_terminal)).u8(preferred_codec_class());
  out.fill(4).u8(kp_mcb.forced_login).u8(isHotdeskMode());
}

void kp_make_hxr_phone_start(base::ByteWriter out, const Credentials& login) {
  const SoftwareVersion version = software_version();
  out.u8(version.hundreds).u8(version.units);
  write_addresses(out, login.server);
  out.fill(26).u8(terminal_type(model().hxr_terminal)).u8(preferred_codec_class());
  out.text(login.password, kPasswordBytes).text(login.password, kPasswordBytes);
  out.fill(2).u8(1).u8(0).text(login.id, kIdBytes);
}

PhoneMessage make_request(const Credentials& login) {
  const bool hxr = kp_is_hxr();
  PhoneMessage request(FAMILY_WIDE, WIDE_PHONE_START, hxr ? kHxrPayloadBytes : kKpPayloadBytes,
                       kNoWqnPort);
  (hxr ? kp_make_hxr_phone_start : kp_make_kp_phone_start)(request.payload(), login);
  return request;
}

}  // namespace

SoftwareVersion software_version() {
  const auto number = base::leading_number<std::uint16_t>(version_text());
  return {static_cast<std::uint8_t>(number / 100), static_cast<std::uint8_t>(number % 100)};
}

int kp_fn_wide_phone_start() {
  kp_mcb.wqn_port = kNoWqnPort;
  const Credentials login{kp_sock_server.address, login_id(kp_mcb.kp_phone_id),
                          kp_mcb.kp_phone_pass};
  Xspy(kp_mcb.spy_key, SPY_EVENT, "server ip = %s, id = %s", login.server.text().c_str(),
       login.id.c_str());
  const PhoneMessage request = make_request(login);
  request.trace();
  return tx_with_kp_system(request);
}

int kp_fn_primary_phone_start() {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "%s",
       kp_is_hxr() ? "kp_fn_wide_phone_start primary server ...HXR"
                   : "kp_fn_wide_phone_start...primary server ");
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Primayr Server [%20s]  ========> ",
       kp_message_name(FAMILY_WIDE, WIDE_PHONE_START));
  return tx_to_primary_system(make_request(
      {primary_svr_sock.address, login_id(kp_mcb.primary_phone_id), kp_mcb.primary_phone_pass}));
}

}  // namespace orv
