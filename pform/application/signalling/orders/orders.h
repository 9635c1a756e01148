// The handlers of the server's orders. They run in the receive task, registered or not.
#pragma once

#include <cstdint>
#include <string_view>

#include "pform/application/signalling/message.h"

namespace orv {

/// The values of `hdr_class` that mean something, and the codes of the management class.
inline constexpr std::uint8_t kClassManagement = 0x0B;
inline constexpr std::uint8_t kClassNotice = 0x40;
inline constexpr std::uint8_t kClassLoadBalance = 0xA7;
inline constexpr std::uint8_t kClassSrtp = 0xA8;
inline constexpr std::uint8_t kCodeRestart = 0xA0;
inline constexpr std::uint8_t kCodeDownload = 0xA3;

// The display: texts, the clock, the call duration and the ticker.
void kp_fn_normal_dgp_lcd(const ServerMessage& order);
void kp_fn_normal_dgp_date(const ServerMessage& order);
void kp_fn_normal_duration(const ServerMessage& order);
void kp_fn_normal_disp_info(const ServerMessage& order);
void kp_fn_large_spot_news(const ServerMessage& order);
void kp_fn_large_spot(const ServerMessage& order);
void kp_fn_large_emergency_msg(const ServerMessage& order);

// The lamps. The first takes a tick for each of its 128 lamps.
void kp_fn_large_led_data(const ServerMessage& order);
void hxr_fn_large_led_data(const ServerMessage& order);
void kp_fn_normal_dgp_ringled(const ServerMessage& order);

// The terminal's switches and its set-up.
void kp_fn_normal_dgp_msg(const ServerMessage& order);
void kp_fn_normal_dgp_inst(const ServerMessage& order);

// Tones, rings, volumes and gains.
void kp_fn_normal_dgp_tone(const ServerMessage& order);
void kp_fn_normal_dgp_ring(const ServerMessage& order);
void kp_fn_normal_dgp_brng(const ServerMessage& order);
void kp_fn_normal_dgp_bton(const ServerMessage& order);
void kp_fn_normal_dgp_vol(const ServerMessage& order);
void kp_fn_normal_dsp_value(const ServerMessage& order);

// A call's media.
void kp_fn_large_audio_ctrl(const ServerMessage& order);
void kp_fn_large_call_number(const ServerMessage& order);
void hxr_fn_srtp_onoff(const ServerMessage& order);

// Management: restarts, changes of server and upgrades.
void kp_fn_large_svr_reconn(const ServerMessage& order);
void kp_fn_large_sys_reset(const ServerMessage& order);
void kp_fn_large_ipphone_reset(const ServerMessage& order);
void kp_fn_large_server_alive(const ServerMessage& order);
void kp_fn_large_rr_msg(const ServerMessage& order);
void hxr_fn_gkip_change(const ServerMessage& order);
void hxr_fn_ipp_restart(const ServerMessage& order);
void hxr_fn_load_balance(const ServerMessage& order);
void hxr_fn_download_req(const ServerMessage& order);

/// Runs the full upgrade, shows how it went, and reboots a second later whatever that was.
void upgrade_and_reboot(std::string_view tftp_server);
/// The upgrade step of the automatic test. An upgrade comes only as the server's order, with the
/// server's address, so this step has nothing to do. Returns 1.
int kp_fn_upgrade();

/// Stops a call's voice, and then ends its IPsec. Also for when the server is lost.
void kp_stop_voice();

}  // namespace orv
