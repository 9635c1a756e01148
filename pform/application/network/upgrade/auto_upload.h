// The auto-upload server, through which a remote tool loads an application image. TCP port 7400.
#pragma once

#include <cstdint>

namespace orv {

/// Registers the trace key "UPLD" with that level and starts the task "UPLT". Returns 1 or 0.
int autoUpload_init(std::uint32_t trace_level);

/// Reports an upgrade's progress to the client. For the server's own task only.
void UPLD_upgrading_status(int percent);

}  // namespace orv
