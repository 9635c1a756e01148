// The message FIFOs in DSP memory: one for control messages and one for voice, each way.
//
// Each has one writer and one reader, and nothing here takes a lock. A record begins with its
// length in bytes, and the next begins at a multiple of four.
#pragma once

#include <cstddef>

#include "base/bytes.h"
#include "pform/application/dsp/loader/host_port.h"

namespace orv {

/// Reads and checks the DSP's description of its FIFOs, which begins at that word address.
/// Returns 1, or 0 when it is invalid; no FIFO can then be read or written.
int dsp_hpi_mgr_init(std::uint32_t word_address);

/// Empties every FIFO. Only during the boot handshake, while the DSP keeps off them.
void dsp_hpi_clear_fifos();

/// One attempt to write a padded record. Returns 1, or 0 when the DSP has not yet taken the last.
int dsp_write_sig_to_fifo(base::Bytes message);
int dsp_write_rtp_to_fifo(base::Bytes record);

/// Makes up to 102 attempts, keeping the processor busy between them. False means that the DSP has
/// stopped taking records.
bool dsp_write_with_retries(int (*write)(base::Bytes), base::Bytes record);

/// Takes what the DSP has written, and returns the number of bytes. When that is more than the
/// buffer holds, the records that do not fit stay for the next call.
std::size_t dsp_read_sig_from_fifo(base::MutableBytes buffer);
std::size_t dsp_read_rtp_from_fifo(base::MutableBytes buffer);

/// A record's length with its padding.
constexpr std::size_t dsp_padded_length(std::size_t length) {
  return (length + 3) & ~std::size_t{3};
}

}  // namespace orv
