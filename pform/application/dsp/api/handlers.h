// The handlers of the DSP's indications. Only "DSPR" runs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {

struct DspIndication {
  int channel;
  const char* trace_name;
  base::Bytes payload;

  /// Words past the end of a short payload read as 0.
  [[nodiscard]] std::uint16_t word(std::size_t index) const { return at(index).be16(); }
  [[nodiscard]] int signed_word(std::size_t index) const {
    return static_cast<std::int16_t>(word(index));
  }
  [[nodiscard]] std::uint32_t long_word(std::size_t index) const { return at(index).be32(); }

  /// Logs that it has come.
  void trace(SpyLevel level = SPY_ENTER) const;

 private:
  [[nodiscard]] base::ByteReader at(std::size_t index) const {
    return base::ByteReader(payload).seek(2 * index);
  }
};

/// Records the DSP's capabilities and sends it the hardware configuration.
void d2m_restart_indication(const DspIndication& message);
/// Also sends the RTCP sender report.
void d2m_get_rxtx_stat(const DspIndication& message);

// These only trace.
void d2m_get_error_stat(const DspIndication& message);
void d2m_get_levels(const DspIndication& message);
void d2m_get_ec_dbgstat(const DspIndication& message);
void d2m_get_gains(const DspIndication& message);
void d2m_get_network_stat(const DspIndication& message);
void d2m_get_agc_dbgstat(const DspIndication& message);
void d2m_error_indication(const DspIndication& message);
void d2m_alarm_indication(const DspIndication& message);
void d2m_receive_pkt_violation(const DspIndication& message);

}  // namespace orv
