// The developer command "dsp", which questions and tunes channel 0 and plays test tones.
#pragma once

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {

/// A sweep keeps its caller until it ends. The DSP's answers are traced under the key "DSPAPI".
int dsp_cmd_proc(dbg_args argv);

}  // namespace orv
