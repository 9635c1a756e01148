// The server's answer to a registration request: its dialect, and what it says in each.
#include <algorithm>
#include <initializer_list>
#include <span>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/events.h"
#include "pform/application/signalling/hot_desk.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/signalling/phone_start.h"
#include "pform/application/signalling/registration.h"
#include "pform/application/ui/lcd_driver.h"
#include "port/console.h"
#include "port/task.h"

namespace orv {
namespace {

/// Offsets in the answer.
enum Field : std::size_t {
  kKpResult = 0,
  kHxrUpgrade = 0,
  kUpgradeServer = 4,
  kKpPort = 8,
  kHxrLinkTestSeconds = 24,
  kHxrEcho = 26,
  kHxrSpare = 27,
  kHxrResult = 30,
  kHxrPort = 32,
  kHxrTail = 34,
  kHxrPlaceMode = 35,
  kHxrServerText = 52,
};

constexpr std::uint8_t kAccepted = 0;
constexpr std::uint8_t kKpUpgrade = 1;
constexpr std::uint8_t kKpUnknownUser = 9;
constexpr std::uint8_t kKpIdInUse = 15;
constexpr std::uint16_t kHxrDuplicateData = 0xFFFF;
constexpr port::Ticks kDialectShown = 1000;

struct Refusal {
  std::uint8_t code;
  const char* reason;
  /// What a hot-desk user is told instead.
  const char* at_login = nullptr;
};

constexpr Refusal kKpRefusals[] = {
    {2, " PHONEID"},   {3, " MAXPHONE"},
    {4, " REGERROR"},  {5, " DUPLICATE"},
    {6, " REGLOCK"},   {7, " PASSWORD", "INVALID PASSWORD"},
    {8, " PSWDCHG"},   {kKpUnknownUser, " USER ID", "INVALID USER ID"},
    {10, " MACERROR"}, {11, " MSGSIZE"},
};

constexpr Refusal kHxrRefusals[] = {
    {1, " DB NOT COMPLETE"}, {2, " NOT IN DB      "}, {3, " NO_DUP MAC_MIS "},
    {4, " IP DUPLICATE   "}, {5, " MAX REG EXCEED "}, {6, " PASS MISMATCH  "},
};

/// Returns false for a code that is no refusal.
bool report_refusal(std::span<const Refusal> refusals, std::uint8_t code) {
  const auto refusal = std::ranges::find(refusals, code, &Refusal::code);
  if (refusal == refusals.end()) return false;
  if (refusal->at_login != nullptr && isHotdeskMode()) {
    full_display_lcd(refusal->at_login, "Please try again");
  } else {
    kp_report_message(KP_EVENT_AUTH_ERROR, 0, 0, "INVALID", refusal->reason);
  }
  return true;
}

void accept(const ServerMessage& answer, std::uint16_t wqn_port, std::uint16_t link_test_seconds) {
  kp_mcb.upgrade_server_ip = answer.address(kUpgradeServer).text().view();
  kp_mcb.wqn_port = wqn_port;
  kp_mcb.link_test_ttl = link_test_seconds;
  kp_mcb.verchk_err_cnt = 0;
  main_mcb.mcb_hotdesk_mode = isHotdeskMode() ? HOTDESK_LOGGED_IN : HOTDESK_OFF;
  kp_report_message(KP_EVENT_PHONE_START_SUCCESS);
}

void upgrade(const ServerMessage& answer) {
  // The upgrade runs in this urgent task, and its screens must keep moving.
  port::taskPrioritySet(port::taskNameToId("tMVX_LCD"), 1);
  upgrade_and_reboot(answer.address(kUpgradeServer).text());
}

void take_hxr_answer(const ServerMessage& answer) {
  const std::uint16_t seconds = answer.be16(kHxrLinkTestSeconds);
  if (answer.u8(kHxrUpgrade) != 0) {
    upgrade(answer);
  } else if (answer.u8(kHxrResult) != kAccepted) {
    report_refusal(kHxrRefusals, answer.u8(kHxrResult));
  } else if (seconds == kHxrDuplicateData) {
    kp_report_message(KP_EVENT_AUTH_ERROR, 1, 0, "DUPLICATE", " SYSTEM DATA");
  } else {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Auth Success ===> HXR System ");
    kp_mcb.reg_b26 = answer.u8(kHxrEcho);
    kp_mcb.place_mode = answer.u8(kHxrPlaceMode);
    kp_mcb.hxr_server_ip = answer.text(kHxrServerText, decltype(kp_mcb.hxr_server_ip)::capacity());
    Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Send Message(HXR AUTH Success) ");
    accept(answer, answer.be16(kHxrPort), seconds == 0 ? kDefaultLinkTestSeconds : seconds);
  }
}

void take_kp_answer(const ServerMessage& answer) {
  const std::uint8_t code = answer.u8(kKpResult);
  kp_mcb.forced_login = false;
  main_mcb.mcb_hotdesk_dup_id = false;
  main_mcb.mcb_hotdesk_result = 0;

  // Byte 24 may select TCP, which this telephone does not offer: it stays on UDP.
  if (code == kAccepted) {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Send Message(KP AUTH Success) ");
    port::printf("%s[%d] KP_EVENT_PHONE_START_SUCCESS\n", __func__, __LINE__);
    accept(answer, answer.be16(kKpPort), kDefaultLinkTestSeconds);
    return;
  }
  main_mcb.mcb_hotdesk_mode = isHotdeskMode() ? HOTDESK_LOGGED_OUT : HOTDESK_OFF;
  if (code == kKpUpgrade) {
    upgrade(answer);
  } else if (code == kKpIdInUse) {
    main_mcb.mcb_hotdesk_dup_id = true;
    offer_forced_login();
  } else if (!login_refusal_text(code).empty()) {
    port::printf("[%s: %d] Login error = %d\n", __func__, __LINE__, code);
    main_mcb.mcb_hotdesk_result = code;
    offer_forced_login();
  } else if (report_refusal(kKpRefusals, code) && isHotdeskMode()) {
    hold_login_after_refusal();
  }
}

void kp_fn_vers_check_success(const ServerMessage& answer) {
  kp_is_hxr() ? take_hxr_answer(answer) : take_kp_answer(answer);
}

/// A KP server leaves zero the fields that only HXR has; some of them it uses when it refuses a
/// user, as it does when it meets a request in HXR form.
kp_protocol dialect_of(const ServerMessage& answer) {
  const auto any_set = [&answer](std::initializer_list<Field> words) {
    return std::ranges::any_of(words, [&answer](Field word) { return answer.be16(word) != 0; });
  };
  const bool early = answer.u8(kKpResult) == kKpUnknownUser
                         ? answer.u8(kHxrSpare) != 0
                         : any_set({kHxrLinkTestSeconds, kHxrEcho});
  return early || any_set({kHxrResult, kHxrPort, kHxrTail}) ? PROTOCOL_HXR : PROTOCOL_KP;
}

void trace_detection(const ServerMessage& answer) {
  const char* line = kp_is_hxr() ? "#####222  HXR System #####" : "##### 222 KP System #####";
  if (answer.u8(kKpResult) == kKpUnknownUser) {
    Xspy(kp_mcb.spy_key, SPY_ENTER, "KP: large_vers_check : UIDERROR");
    line = kp_is_hxr() ? "##### 111 HXR System #####" : "##### 111 KP System #####";
  }
  Xspy(kp_mcb.spy_key, SPY_EVENT, "%s", line);
}

void detect_dialect(const ServerMessage& answer) {
  kp_mcb.proto_search = true;
  kp_mcb.protocol = dialect_of(answer);
  trace_detection(answer);
  full_display_lcd(kp_is_hxr() ? "SYSTEM : HXR" : "SYSTEM : KP");
  port::taskDelay(kDialectShown);
  // The event task may have given this server up meanwhile.
  if (!kp_mcb.proto_search) return;
  if (kp_is_hxr()) {
    kp_fn_vers_check_success(answer);
  } else {
    kp_fn_wide_phone_start();
  }
}

}  // namespace

void kp_fn_large_vers_check(const ServerMessage& answer) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: large_vers_check");
  if (kp_mcb.proto_search) {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "##### 333 %s System #####", kp_is_hxr() ? "HXR" : "KP");
    kp_fn_vers_check_success(answer);
  } else if (kp_is_hxr()) {
    detect_dialect(answer);
  } else {
    // Only the answer to a request in HXR form shows the dialect. The next retry is one.
    Xspy(kp_mcb.spy_key, SPY_EVENT, "##### Unknown System #####");
    full_display_lcd("Registering...");
  }
}

}  // namespace orv
