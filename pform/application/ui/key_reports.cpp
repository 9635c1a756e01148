// Turns presses, releases and hook changes into events for the main task.
#include "pform/application/ui/key_reports.h"

#include "pform/application/core/router.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/ui/key_map.h"
#include "pform/models/model.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint8_t kKeysInColumn = 7;

/// The smaller models lack the first column of function keys, and report their own keys as the
/// 7750K's next ones.
std::uint8_t renumbered(std::uint8_t code) {
  const KeyShift shift = model().function_key_shift;
  const bool shifts = shift == KeyShift::always || (shift == KeyShift::in_kp_dialect &&
                                                    kp_get_current_protocol() == PROTOCOL_KP);
  return shifts && code >= UIU_KEY_F01 && code <= model().last_shifted_key ? code + kKeysInColumn
                                                                           : code;
}

void report(uiu_event event, const char* event_name, std::uint8_t code = 0,
            std::uint32_t argument = 0) {
  if (upgrade_param.busy) return;
  if (cm_send_to_uiu_message(event, code, argument) == 0) {
    port::logMsg("Can't send %s message\n", event_name);
  }
}

}  // namespace

int KeypadDownHandler(std::uint16_t row, std::uint16_t column) {
  key_down_report(GetKeyPadByRowColumn(row, column));
  return 0;
}

int KeypadUpHandler(std::uint16_t row, std::uint16_t column, std::uint32_t duration) {
  key_up_report(GetKeyPadByRowColumn(row, column), duration);
  return 0;
}

void key_down_report(std::uint8_t code) {
  if (upgrade_param.busy) port::printf("Not send a message 'UIU_EVENT_KEY_DONW'\n");
  report(UIU_EVENT_KEY_DOWN, "UIU_EVENT_KEY_DOWN", renumbered(code));
}

void key_up_report(std::uint8_t code, std::uint32_t duration) {
  report(UIU_EVENT_KEY_UP, "UIU_EVENT_KEY_UP", renumbered(code), duration);
}

void hook_report(int state) {
  if (state == HOOK_STATE_ON) report(UIU_EVENT_HOOK_ON, "UIU_EVENT_HOOK_ON");
  if (state == HOOK_STATE_OFF) report(UIU_EVENT_HOOK_OFF, "UIU_EVENT_HOOK_OFF");
}

SHELL_ROUTINE(key_down_report);
SHELL_ROUTINE(key_up_report);
SHELL_ROUTINE(hook_report);

}  // namespace orv
