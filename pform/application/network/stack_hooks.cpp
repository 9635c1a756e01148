// The notices that the application takes from inside the IP stack.
#include "pform/application/network/stack_hooks.h"

#include "pform/application/core/router.h"
#include "port/network.h"

namespace orv {

void stack_hooks_install() {
  // A notice that the main task has no room for is lost; the station's next ARP brings another.
  port::arpConflictHookSet([](base::MacAddress other_station) {
    cm_send_to_network_message(NETWORK_EVENT_IP_CONFLICT, 0, 0, other_station.text());
  });
}

}  // namespace orv
