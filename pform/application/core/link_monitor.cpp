// The two tasks that watch the LAN cable.
#include "pform/application/core/link_monitor.h"

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/network_start.h"
#include "pform/application/core/router.h"
#include "pform/bsp/ethernet/link.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

mxp_tcb* link_tid = nullptr;

void EimStart() {
  const port::Ticks second = port::sysClkRateGet();
  do {
    port::taskDelay(second);
  } while (!app_get_link_status());
  port::taskDelay(second);
  app_start_network_config();
}

void link_monitor_task(std::uintptr_t /*argument*/) {
  for (bool was_up = app_get_link_status();;) {
    port::taskDelay(port::sysClkRateGet() / 2);
    const bool up = app_get_link_status();
    // A notice that was refused is sent again: signalling would stay silent without it.
    if (up != was_up && cm_send_to_network_message(NETWORK_EVENT_LINK, LINK_PORT_LAN,
                                                   up ? LINK_UP : LINK_DOWN) != 0) {
      was_up = up;
    }
  }
}

}  // namespace

bool app_get_link_status() {
  return (eimLinkConfigShow(0) & kLanLinkUp) != 0;
}

bool app_check_and_verity_network_link() {
  const std::uint32_t status = eimLinkConfigShow(0);
  const bool up = (status & kLanLinkUp) != 0;
  if (ORV77XX_get_network_type() == NETWORK_TYPE_NAT) {
    main_mcb.mcb_wan_link = up;
    if (up) main_mcb.mcb_pc_link = (status & kPcLinkUp) != 0;
  } else {
    main_mcb.mcb_wan_link_switch = up;
  }
  return up;
}

void EimMonitorTask_create() {
  port::taskSpawn("tCheckeim", 1, 2048, EimStart);
}

void link_monitor_task_create() {
  if (const int rc = XtCreate({"LINK", 50, 5000}, link_monitor_task, 0, &link_tid); rc != MXP_OK) {
    port::printf("LINK Task: Failed. rc = %d\n", rc);
  }
}

SHELL_ROUTINE(app_get_link_status);

}  // namespace orv
