// The voice FIFOs, through which RTP packets pass between the host and the DSP.
#pragma once

#include <cstddef>

#include "base/bytes.h"

namespace orv {

/// One attempt. Returns 1, or 0 when the DSP has not yet taken the record before.
int dsp_write_rtp_to_fifo(base::Bytes record);

/// Takes the records that wait, as far as they fit. Returns the number of bytes.
std::size_t dsp_read_rtp_from_fifo(base::MutableBytes buffer);

}  // namespace orv
