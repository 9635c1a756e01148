// The program around the firmware.
#pragma once

#include "host/program/options.h"
#include "port/entry.h"

namespace host {

/// Builds the board and runs the image on it until a signal or the control socket ends it. A reset
/// executes `argv` again. Throws `std::runtime_error` when a file or a device cannot be used.
void run_telephone(const port::Image& image, const Options& options, char* const* argv);

}  // namespace host
