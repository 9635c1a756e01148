// The host port: the DSP's memory, its control register, and the voice codec's registers.
//
// Nothing here waits or takes a lock.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "port/bus.h"

namespace orv {

/// An address in DSP memory, in bytes: twice the DSP's own word address.
using dsp_address = std::uint32_t;

/// How much DSP memory the windows reach.
inline constexpr dsp_address kDspAddressSpace = 0x200000;

enum dimhw_copy_mode : int {
  BYTE_MODE = 0,  ///< Any address and length.
  WORD_MODE = 1,  ///< Both addresses and the length must be even.
};

/// A misaligned word-mode copy, or an unknown mode, is reported and copies nothing.
void dimhw_copy_mic2dsp(dsp_address to, base::Bytes from, dimhw_copy_mode mode);
void dimhw_copy_dsp2mic(base::MutableBytes to, dsp_address from, dimhw_copy_mode mode);

/// One 16-bit word, at an even address.
std::uint16_t dsp_read_word(dsp_address address);
void dsp_write_word(dsp_address address, std::uint16_t value);

/// The 16 bits that start at a host address inside one of the windows.
std::uint16_t read_dsp_mem(port::Address window_address);

/// Holds the DSP core in reset, or lets it out.
void dimhw_reset_dsp(bool held);
/// Takes the DSP out of reset and leaves it halted, with the park loop at its start address.
void dimhw_init_dsp();
/// Writes the park loop (1) or the branch into the loaded program (0) at the start address.
void hwu_dsp_loop(int park);
void dimhw_HALT_DSP();
void dimhw_RUN_DSP();
/// The FIFOs are polled, so the first does nothing and the second only returns its call count.
void dimhw_INT_DSP();
int dimhw_ACK_DSP_INT();

/// Sets the sidetone of the voice codec's two inputs: 0 is none, 7 the loudest. Any other step
/// changes nothing.
void sidetone_enable(int analog_step, int digital_step);
/// 0 to 3; any other value changes nothing.
void speaker_gain_ctrl(int gain);
void mic_bias_ctrl(int on);

}  // namespace orv
