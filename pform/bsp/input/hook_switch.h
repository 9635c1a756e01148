// Debounces the hook switch.
#pragma once

namespace orv {

/// Makes the switch's pin an input. The handset counts as down until it is seen lifted.
void hookswitch_dev_init();

/// Call it every 30 ms. Lifting is reported after 5 equal samples, and putting down after 7.
void new_hookswitch_scan();

}  // namespace orv
