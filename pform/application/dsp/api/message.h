// The frame around every DSP command and indication, and the one way that a command is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "base/bytes.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/sync.h"

namespace orv {

inline constexpr int kDspNoChannel = 255;
inline constexpr int kDspCommandPriority = 1;
/// What a sender returns when the DSP did not take its command; otherwise it returns 0.
inline constexpr int kDspSendFailed = 0xFF;

/// The channel, plus one, in bits 0 to 10; the priority above them.
using dsp_chan_word = std::uint16_t;
inline constexpr unsigned kDspChannelBits = 11;

struct dsp_msg_hdr {
  static constexpr std::size_t kSize = 8;

  std::uint16_t length;  ///< In bytes, with this header and without the padding.
  dsp_chan_word channel_word;
  std::uint16_t code;
};

/// The longest message, either way.
inline constexpr std::size_t kDspMessageCapacity = 1024;

/// Any task may send. It keeps the processor busy until the DSP has taken the previous command; if
/// the DSP never does, the command is lost and the DSP is reloaded.
int dsp_send_msg(int channel, std::uint16_t code, base::Bytes payload, const char* trace_name,
                 int priority = kDspCommandPriority);

/// A kind of command whose payload is 16-bit words.
struct DspCommand {
  std::uint16_t code;
  const char* trace_name;
  /// A payload with fewer words than this is filled up with zeros.
  std::size_t words = 0;

  /// Each value is cut to 16 bits. As `dsp_send_msg` otherwise.
  int send(int channel, std::span<const int> values) const;
  int send(int channel, std::initializer_list<int> values = {}) const {
    return send(channel, std::span(values));
  }
};

/// The mutex that is held around each write into the control FIFO. Take it before suspending tasks
/// that send commands, so that none is stopped in mid-write.
port::SemId dsp_command_lock();

/// The trace key "DSPAPI".
SpyKey dspapi_spy_key();

}  // namespace orv
