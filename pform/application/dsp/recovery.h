// Reloads a DSP that has stopped taking commands, and puts the call back as it was.
#pragma once

namespace orv {

/// Starts the task "DSP_RESET", which suspends the voice tasks, the caller too if it is one of
/// them, until it is done. Returns -1 when a reload is already under way or cannot be started.
int dsp_restart(bool media_running);

}  // namespace orv
