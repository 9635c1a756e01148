// The application's control block, and its accessors.
//
// It has no lock: the start-up fills it, and afterwards each field is written whole by one handler.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "pform/application/core/app_message.h"
#include "pform/application/dsp/channel/channel_record.h"
#include "pform/bsp/board_facts.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {

struct mxp_timer;

enum NetworkMode : std::uint8_t {
  NETWORK_MODE_UNKNOWN = 0,
  NETWORK_MODE_STATIC = 1,
  NETWORK_MODE_DHCP = 2,
  NETWORK_MODE_PPPD = 3,
  NETWORK_MODE_PPPS = 4,
};

/// On expiry the timer posts `message` to the main task. Whoever starts it sets `message.key`.
struct uiu_key_timer {
  appmain_msg message;
  mxp_timer* timer = nullptr;
  bool running = false;
};

struct VlanSetting {
  bool enabled = false;
  std::uint16_t id = 0;
  std::uint8_t priority = 0;
};

inline constexpr std::uint8_t kNoLastKey = 0xFF;

struct appmain_mcb {
  // The network
  bool mcb_net_configured = false;
  bool mcb_wan_link = false;  ///< This and the next are for the NAT type.
  bool mcb_pc_link = false;
  bool mcb_wan_link_switch = false;

  // What PPP has learned
  base::FixedText<31> ppp_if_name;
  base::FixedText<19> ppp_local_address;
  base::FixedText<19> ppp_remote_address;
  base::FixedText<19> ppp_dns1;
  base::FixedText<19> ppp_dns2;
  bool ppp_reboot = false;

  // What runs
  bool mcb_dsp_ready = false;
  bool lcd_task_started = false;
  bool dhcp_server_started = false;
  bool mcb_main_ready = false;
  bool mcb_ppp_up = false;  ///< The address getters then report the PPP addresses.
  BootKey mcb_boot_key = BOOT_KEY_NONE;

  // The audio path
  bool mcb_rtp_run = false;
  bool mcb_mute = false;
  bool mcb_headset = false;
  bool headset_call = false;  ///< The running session began with the headset in use.
  bool mcb_speaker = false;
  bool mcb_hook_off = false;
  std::uint16_t rtp_stop_count = 0;
  std::uint32_t media_signal = 0;
  std::uint16_t mcb_far_end_device = 0;
  std::array<app_channel_rec, kVoiceChannelCount> channels{};

  // Keys
  uiu_key_timer short_key;
  uiu_key_timer long_key;
  uiu_key_timer continue_key;
  uiu_key_timer same_key;
  uiu_key_timer min_key;
  uiu_key_timer key_rest;
  std::uint8_t last_key = kNoLastKey;  ///< The key that `same_key` guards.
  bool long_press_reported = false;
  bool diagnose_menu = false;       ///< The self test runs, and is in its display tests.
  bool menu_key_swallowed = false;  ///< The boot menu is not told of this key's release either.

  // Trace keys
  std::uint16_t mcb_spy_level = SPY_OFF;  ///< The first level of every key.
  SpyKey mcb_spy_sm = 0;
  SpyKey mcb_spy_uiu = 0;
  SpyKey mcb_spy_dsp = 0;
  SpyKey mcb_spy_dspapi = 0;
  SpyKey mcb_spy_rtp = 0;
  SpyKey mcb_spy_dhcpc = 0;
  SpyKey mcb_spy_dhcps = 0;
  SpyKey mcb_spy_prov = 0;
  SpyKey mcb_spy_dsptone = 0;
  SpyKey mcb_spy_upgr = 0;
  SpyKey mcb_spy_cm = 0;
  SpyKey mcb_spy_led = 0;

  // Settings, as they were at the start
  NetworkMode mcb_network_mode = NETWORK_MODE_UNKNOWN;
  VlanSetting vlan_lan2virt;  ///< Between the LAN and the telephone.
  VlanSetting vlan_lan2pc;
  std::uint8_t tos = 0;
  bool dot1x_enabled = false;
  base::FixedText<32> dot1x_identity;
  base::FixedText<34> dot1x_password;
  bool pnp_enabled = false;

  // The server slot in use
  base::FixedText<15> system_ip;
  base::FixedText<15> phone_id;
  base::FixedText<19> phone_pass;

  // Hot-desk login
  bool mcb_hotdesk_dup_id = false;
  std::uint8_t mcb_hotdesk_mode = 0;  ///< 0 off, 1 logged out, 2 logged in.
  std::uint8_t mcb_hotdesk_result = 0;
};

inline appmain_mcb main_mcb;

/// A server slot other than the primary has an address.
inline bool multi_server_support = false;

NetworkMode app_get_network_mode();
bool app_get_pnp_enable();
bool is_rtp_run();

/// From the configuration record.
std::uint8_t get_sys_spy_level();
bool get_ipsec_enable();

void ppp_set_ifName(std::string_view name);
std::string_view ppp_get_ifName();
void ppp_set_localAddr(std::string_view address);
void ppp_set_remoteAddr(std::string_view address);
void ppp_set_dns1(std::string_view address);
void ppp_set_dns2(std::string_view address);
/// These two also print the address.
std::string_view ppp_get_localAddr();
std::string_view ppp_get_remoteAddr();
/// Also tells the main task that the address has changed, which reboots the telephone.
void ppp_set_reboot_flag(bool reboot);
bool ppp_get_reboot_flag();

}  // namespace orv
