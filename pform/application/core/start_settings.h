// The settings that the application reads once, at its start.
#pragma once

namespace orv {

/// Copies them into `main_mcb`. It writes the default of each that is missing, and converts the
/// VLAN settings of older images.
void app_read_settings();

}  // namespace orv
