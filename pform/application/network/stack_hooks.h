// The notices that the application takes from inside the IP stack.
#pragma once

namespace orv {

/// From now on, a station that claims the telephone's address is reported to the main task, and
/// what PPP learns is kept for the application.
void stack_hooks_install();

}  // namespace orv
