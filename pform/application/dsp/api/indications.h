// The task "DSPR", which reads what the DSP reports and hands each message to its handler.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"

namespace orv {

/// Once the DSP has booted. A failure is traced, and the telephone goes on without the task.
void dspMessageTaskCreate();

/// The body of "DSPR". It never returns.
void dsp_ctrlmsg_read_task(std::uintptr_t unused);

/// Handles every whole message of one read from the control FIFO.
void dsp_recv_msg(base::Bytes messages);

/// The DSP's capabilities, as its last restart indication gave them. It has many lines.
std::string_view dsp_info_str();

}  // namespace orv
