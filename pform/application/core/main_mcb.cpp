// The accessors of the application's control block.
#include "pform/application/core/main_mcb.h"

#include "pform/application/core/router.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

std::string_view app_get_system_ip() {
  return main_mcb.system_ip;
}

std::string_view app_get_phone_id() {
  return main_mcb.phone_id;
}

EnvValue app_get_phone_ver() {
  return env_text(env_equals("IMAGE_INDEX", "1") ? "IMAGE1_VER" : "IMAGE2_VER");
}

}  // namespace

NetworkMode app_get_network_mode() {
  return main_mcb.mcb_network_mode;
}

bool app_get_pnp_enable() {
  return main_mcb.pnp_enabled;
}

bool is_rtp_run() {
  return main_mcb.mcb_rtp_run;
}

std::uint8_t get_sys_spy_level() {
  return gw_config_record.spy_level;
}

bool get_ipsec_enable() {
  return gw_config_record.ipsec == 1;
}

void ppp_set_ifName(std::string_view name) {
  main_mcb.ppp_if_name = name;
}

std::string_view ppp_get_ifName() {
  return main_mcb.ppp_if_name;
}

void ppp_set_localAddr(std::string_view address) {
  main_mcb.ppp_local_address = address;
}

void ppp_set_remoteAddr(std::string_view address) {
  main_mcb.ppp_remote_address = address;
}

void ppp_set_dns1(std::string_view address) {
  main_mcb.ppp_dns1 = address;
}

void ppp_set_dns2(std::string_view address) {
  main_mcb.ppp_dns2 = address;
}

std::string_view ppp_get_localAddr() {
  port::printf("PPP: Local Address : %s\n", main_mcb.ppp_local_address.c_str());
  return main_mcb.ppp_local_address;
}

std::string_view ppp_get_remoteAddr() {
  port::printf("PPP: Remote Address : %s\n", main_mcb.ppp_remote_address.c_str());
  return main_mcb.ppp_remote_address;
}

void ppp_set_reboot_flag(bool reboot) {
  main_mcb.ppp_reboot = reboot;
  cm_send_to_network_message(NETWORK_EVENT_IP_CHANGED);
}

bool ppp_get_reboot_flag() {
  return main_mcb.ppp_reboot;
}

SHELL_ROUTINE(app_get_network_mode);
SHELL_ROUTINE(app_get_pnp_enable);
SHELL_ROUTINE(app_get_system_ip);
SHELL_ROUTINE(app_get_phone_id);
SHELL_ROUTINE(app_get_phone_ver);
SHELL_ROUTINE(is_rtp_run);
SHELL_ROUTINE(ppp_set_reboot_flag);

}  // namespace orv
