// Debounces the hook switch.
#include "pform/bsp/input/hook_switch.h"

#include "pform/application/ui/key_reports.h"
#include "port/chip.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr int kHookGpio = 0;
constexpr port::Address kPinFunctionRegister = 0xA8611618;
constexpr std::uint32_t kHookPinAsGpio = 0x100'0000;

int hOn_cnt = 7;
int hOff_cnt = 5;

HookState reported = HOOK_STATE_ON;
/// How many samples in a row have differed from what was reported.
int samples = 0;

}  // namespace

void hookswitch_dev_init() {
  port::write32(kPinFunctionRegister, port::read32(kPinFunctionRegister) | kHookPinAsGpio);
  port::tnetv1050_gpio_ctrl(kHookGpio, port::GpioDirection::input);
}

void new_hookswitch_scan() {
  const HookState state = port::tnetv1050_gpio_in(kHookGpio) != 0 ? HOOK_STATE_ON : HOOK_STATE_OFF;
  if (state == reported) {
    samples = 0;
  } else if (++samples >= (state == HOOK_STATE_ON ? hOn_cnt : hOff_cnt)) {
    samples = 0;
    reported = state;
    hook_report(state);
  }
}

SHELL_VARIABLE(hOn_cnt);
SHELL_VARIABLE(hOff_cnt);

}  // namespace orv
