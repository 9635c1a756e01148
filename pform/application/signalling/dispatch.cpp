// The tables of the server's messages.
#include "pform/application/signalling/dispatch.h"

#include <optional>
#include <span>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/aom_setup.h"
#include "pform/application/signalling/hot_desk.h"
#include "pform/application/signalling/link_test.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/signalling/primary_server.h"
#include "pform/application/signalling/registration.h"

namespace orv {
namespace {

using Handler = void (*)(const ServerMessage&);

enum Dialects { kBoth, kKpOnly, kHxrOnly };

struct Route {
  std::uint8_t id;
  Dialects dialects;
  Handler handler;
};

// An id that has no row is accepted and has no effect.

constexpr Route kNormalRoutes[] = {
    {NORMAL_DGP_DATE, kBoth, kp_fn_normal_dgp_date},
    {NORMAL_DURATION, kBoth, kp_fn_normal_duration},
    {NORMAL_DGP_MSG, kBoth, kp_fn_normal_dgp_msg},
    {NORMAL_DGP_LCD, kBoth, kp_fn_normal_dgp_lcd},
    {NORMAL_DGP_TONE, kBoth, kp_fn_normal_dgp_tone},
    {NORMAL_DGP_VOL, kBoth, kp_fn_normal_dgp_vol},
    {NORMAL_DGP_BRNG, kBoth, kp_fn_normal_dgp_brng},
    {NORMAL_DGP_BTON, kBoth, kp_fn_normal_dgp_bton},
    {NORMAL_DGP_RING, kBoth, kp_fn_normal_dgp_ring},
    {NORMAL_DGP_INST, kBoth, kp_fn_normal_dgp_inst},
    {NORMAL_DGP_RINGLED, kBoth, kp_fn_normal_dgp_ringled},
    {NORMAL_DISP_INFO, kBoth, kp_fn_normal_disp_info},
    {NORMAL_DSP_VALUE, kBoth, kp_fn_normal_dsp_value},
    {NORMAL_TBV_ALIVE, kBoth, kp_fn_normal_tbv_alive},
};

constexpr Route kLargeRoutes[] = {
    {LARGE_INITIAL_IND, kHxrOnly, kp_fn_large_initial_ind},
    {LARGE_VERS_CHECK, kBoth, kp_fn_large_vers_check},
    {LARGE_CALL_NUMBER, kBoth, kp_fn_large_call_number},
    {LARGE_DIAL_NUMBER, kBoth, kp_fn_large_call_number},
    {LARGE_LED_DATA, kKpOnly, kp_fn_large_led_data},
    {LARGE_LED_DATA, kHxrOnly, hxr_fn_large_led_data},
    {LARGE_SPOT_NEWS, kKpOnly, kp_fn_large_spot_news},
    {LARGE_SVR_RECONN, kBoth, kp_fn_large_svr_reconn},
    {LARGE_SYS_RESET, kBoth, kp_fn_large_sys_reset},
    {LARGE_AUDIO_CTRL, kBoth, kp_fn_large_audio_ctrl},
    {LARGE_LINK_TEST, kBoth, kp_fn_large_link_test},
    {LARGE_LOGOUT_RESP, kBoth, kp_fn_large_logout_resp},
    {LARGE_LOGOUT_REQ, kBoth, kp_fn_large_logout_req},
    {LARGE_RR_MSG, kBoth, kp_fn_large_rr_msg},
    {LARGE_GKIP_CHANGE, kHxrOnly, hxr_fn_gkip_change},
    {LARGE_IPPHONE_RESET, kBoth, kp_fn_large_ipphone_reset},
    {LARGE_AOM_ALIVE_RES, kBoth, kp_fn_large_aom_alive_res},
    {LARGE_AOM_SETUP_RES, kBoth, kp_fn_large_aom_setup_res},
    {LARGE_SERVER_ALIVE, kBoth, kp_fn_large_server_alive},
};

constexpr std::nullopt_t kAny = std::nullopt;

/// What an HXR server says with the header alone.
struct HeaderOrder {
  std::optional<std::uint8_t> family;
  std::uint8_t hdr_class;
  std::optional<std::uint8_t> hdr_code;
  Handler handler;
};

constexpr HeaderOrder kHeaderOrders[] = {
    {FAMILY_EMERGENCY, kClassNotice, kAny, kp_fn_large_emergency_msg},
    {FAMILY_SPOT, kClassNotice, kAny, kp_fn_large_spot},
    {kAny, kClassManagement, kCodeRestart, hxr_fn_ipp_restart},
    {kAny, kClassManagement, kCodeDownload, hxr_fn_download_req},
    {kAny, kClassLoadBalance, kAny, hxr_fn_load_balance},
    {kAny, kClassSrtp, kAny, hxr_fn_srtp_onoff},
};

/// The large family's ids from here on have no name, and arrive without a trace line.
constexpr unsigned kFirstUntracedLargeId = 160;

void route(std::span<const Route> routes, const ServerMessage& message) {
  const kp_msg_header& header = message.header();
  if (header.family != FAMILY_LARGE || header.id < kFirstUntracedLargeId) {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "KP:                         <========   [%s][%d] ",
         kp_message_name(header.family, header.id), header.id);
  }
  const Dialects excluded = kp_is_hxr() ? kKpOnly : kHxrOnly;
  for (const Route& row : routes) {
    if (row.id == header.id && row.dialects != excluded) return row.handler(message);
  }
}

void obey_header(const ServerMessage& message) {
  const kp_msg_header& header = message.header();
  for (const HeaderOrder& row : kHeaderOrders) {
    if (row.hdr_class == header.hdr_class && row.family.value_or(header.family) == header.family &&
        row.hdr_code.value_or(header.hdr_code) == header.hdr_code) {
      return row.handler(message);
    }
  }
}

/// Until someone has logged in, the display and the sounds belong to the login screens.
bool awaits_login() {
  return main_mcb.mcb_hotdesk_mode != HOTDESK_LOGGED_IN && isHotdeskMode();
}

}  // namespace

void kp_dispatch(const ServerMessage& message) {
  const std::uint8_t family = message.header().family;
  if (family == FAMILY_NORMAL && !awaits_login()) route(kNormalRoutes, message);
  if (family == FAMILY_LARGE) route(kLargeRoutes, message);
  if (kp_is_hxr()) obey_header(message);
}

}  // namespace orv
