// From keys, the hook and network notices to signalling events.
#include "pform/application/signalling/adapters.h"

#include <algorithm>
#include <optional>

#include "pform/application/signalling/events.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/signalling/protocol_keys.h"
#include "pform/application/ui/key_codes.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr std::uint32_t kHookOnId = 0xB0;
constexpr std::uint32_t kHookOffId = 0xB1;

struct KeyCode {
  uiu_keyid key;
  kp_key code;
};

constexpr KeyCode kKeyCodes[] = {
    {UIU_KEY_STAR, KP_KEY_STAR},
    {UIU_KEY_SHARP, KP_KEY_SHARP},
    {UIU_KEY_VOLUME_UP, KP_KEY_VOLUME_UP},
    {UIU_KEY_VOLUME_DOWN, KP_KEY_VOLUME_DOWN},
    {UIU_KEY_REDIAL, KP_KEY_REDIAL},
    {UIU_KEY_CONFERENCE, KP_KEY_CONFERENCE},
    {UIU_KEY_L1, KP_KEY_L1},
    {UIU_KEY_CENTER, KP_KEY_CENTER},
    {UIU_KEY_R1, KP_KEY_R1},
    {UIU_KEY_SCROLL, KP_KEY_SCROLL},
    {UIU_KEY_MENU, KP_KEY_MENU},
    {UIU_KEY_CALL, KP_KEY_CALL},
    {UIU_KEY_CANCEL, KP_KEY_CANCEL},
    {UIU_KEY_END, KP_KEY_END},
    {UIU_KEY_OK, KP_KEY_OK},
    {UIU_KEY_UP, KP_KEY_UP},
    {UIU_KEY_DOWN, KP_KEY_DOWN},
    {UIU_KEY_LEFT, KP_KEY_LEFT},
    {UIU_KEY_RIGHT, KP_KEY_RIGHT},
    {UIU_KEY_TRANSFER, KP_KEY_TRANSFER},
    {UIU_KEY_HOLD, KP_KEY_HOLD},
    {UIU_KEY_SPEAKER, KP_KEY_SPEAKER},
};

std::optional<std::uint32_t> protocol_code(std::uint8_t key) {
  if (key <= UIU_KEY_DIGIT_9) return key;
  if (key >= UIU_KEY_F01 && key <= UIU_KEY_F21) return KP_KEY_F01 + (key - UIU_KEY_F01);
  const KeyCode* const row = std::ranges::find(kKeyCodes, key, &KeyCode::key);
  if (row == std::end(kKeyCodes)) return std::nullopt;
  return row->code;
}

bool is_dial_key(std::uint8_t key) {
  return key <= UIU_KEY_SHARP;
}

const char* auth_text() {
  return kp_mcb.auth_success ? "AUTH" : "NO AUTH";
}

/// A held volume key is reported as further presses. Returns false for a key that cannot be held.
bool report_held(kp_event event, std::uint8_t key) {
  const bool is_volume = key == UIU_KEY_VOLUME_UP || key == UIU_KEY_VOLUME_DOWN;
  if (!is_volume && !is_dial_key(key) && key != UIU_KEY_CALL) return false;
  kp_report_message(is_volume ? KP_EVENT_KEY_FUNCTION : event, protocol_code(key).value_or(key));
  return true;
}

}  // namespace

void kpi_uiu_report_key_down(std::uint8_t key) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: UIU reporting key down, id=%d, [%s]", key, auth_text());
}

void kpi_uiu_report_key_up(std::uint8_t key) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: UIU reporting key up, id=%d[%s]", key, auth_text());
  if (!kp_mcb.auth_success) return;
  if (const std::optional<std::uint32_t> code = protocol_code(key)) {
    kp_report_message(is_dial_key(key) ? KP_EVENT_KEY_DIGIT : KP_EVENT_KEY_FUNCTION, *code);
  } else {
    Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: UIU unknown key, id=%d", key);
  }
}

void kpi_uiu_report_key_longpress(std::uint8_t key) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Long Key Pressed, id=%d", key);
  if (!report_held(KP_EVENT_KEY_LONG, key)) {
    port::printf("Not Support Long Press Key ID(key=%d)\n", key);
  }
}

void kpi_uiu_report_key_continpress(std::uint8_t key) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: Long Key Repeated, id=%d", key);
  if (!report_held(KP_EVENT_KEY_REPEAT, key)) {
    port::printf("Not Support Continue Key ID(key=%d)\n", key);
  }
}

int kpi_uiu_report_hook(bool off_hook) {
  Xspy(kp_mcb.spy_key, SPY_EVENT, "KP: UIU reporting hook status, %s[%s]",
       off_hook ? "HOOK OFF" : "HOOK ON", auth_text());
  if (!kp_mcb.auth_success || kp_mcb.hook_report_mode == 0) return 0;
  return off_hook ? kp_report_message(KP_EVENT_HOOK_OFF, kHookOffId)
                  : kp_report_message(KP_EVENT_HOOK_ON, kHookOnId);
}

void kpi_network_report_wan_link(bool up) {
  kp_report_message(up ? KP_EVENT_WAN_UP : KP_EVENT_WAN_DOWN);
}

void kpi_network_report_conflict() {
  kp_report_message(KP_EVENT_IP_CONFLICT);
}

void kpi_network_report_conflict_release() {
  kp_report_message(KP_EVENT_IP_CONFLICT_RELEASE);
}

}  // namespace orv
