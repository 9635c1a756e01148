// The voice-quality report, which the call server may order for a call.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/address.h"

namespace orv {

/// Starts monitoring, with one datagram for every `report_count` RTCP reports (at most 50).
/// Returns 0, and changes nothing, when the server's address or port is 0 or monitoring is on.
int qos_monitor_open(base::Endpoint server, std::uint16_t report_count, base::Ipv4Address peer);
/// Sends what is pending, if monitoring is on, and stops. Returns 1.
int qos_monitor_close();
[[nodiscard]] bool qos_monitor_is_on();

/// Stores one result; an index that is not below the report count is ignored.
void qos_set_resultlist(std::uint32_t index, std::uint16_t kind, std::uint32_t jitter,
                        std::uint32_t loss_percent, std::uint32_t round_trip, std::string_view mos);
/// Sends the results and clears them. Returns 1, or 0 when monitoring is off or the send failed.
int qos_send_result_to_monitoring_server();

void qos_set_monitorcount(std::uint16_t count);
std::uint16_t qos_get_monitorcount();
void qos_set_phoneinfo_port(std::uint32_t port);

/// The mean opinion score of a simplified E-model.
float getMos(std::uint32_t jitter, std::uint32_t round_trip_ms, std::uint32_t loss_percent);

}  // namespace orv
