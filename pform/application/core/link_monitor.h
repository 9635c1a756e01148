// The two tasks that watch the LAN cable.
#pragma once

namespace orv {

/// Reads the LAN port's link.
bool app_get_link_status();

/// Notes the state of the links in `main_mcb`. Returns true when the LAN link is up.
bool app_check_and_verity_network_link();

/// After a start without a cable: "tCheckeim" brings the network up when one is plugged in.
void EimMonitorTask_create();

/// "LINK" tells the main task of every change of the LAN link.
void link_monitor_task_create();

}  // namespace orv
