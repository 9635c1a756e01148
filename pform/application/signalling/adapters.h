// Turns what the user does, and what happens to the network, into signalling events.
//
// The main task calls these; none waits. Keys are `uiu_keyid` codes.
#pragma once

#include <cstdint>

namespace orv {

/// Only traced: the server hears of a key when it is released.
void kpi_uiu_report_key_down(std::uint8_t key);
void kpi_uiu_report_key_up(std::uint8_t key);
void kpi_uiu_report_key_longpress(std::uint8_t key);
void kpi_uiu_report_key_continpress(std::uint8_t key);
/// Returns 0 when nothing was reported.
int kpi_uiu_report_hook(bool off_hook);

void kpi_network_report_wan_link(bool up);
void kpi_network_report_conflict();
void kpi_network_report_conflict_release();

}  // namespace orv
