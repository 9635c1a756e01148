// The two ways to reboot the telephone.
#include "pform/application/core/reboot.h"

#include "pform/bsp/watchdog.h"
#include "port/chip.h"
#include "port/interrupt.h"
#include "port/shell.h"

namespace orv {

void reset_reason(std::string_view /*reason*/) {
  port::intLock();
  port::tnetv1050_gpio_out(kWatchdogGpio, 1);
  app_hw_reset();
}

void app_hw_reset() {
  port::tnetv1050_sys_reset(1);
}

SHELL_ROUTINE_AS(reset_reason,
                 [](std::optional<std::string_view> reason) { reset_reason(reason.value_or("")); });
SHELL_ROUTINE(app_hw_reset);

}  // namespace orv
