// The start of the application, and of its run-time tasks.
#pragma once

namespace orv {

/// Runs once, in the root task. Returns 0 when the start failed, and otherwise 1.
int application_create();

/// Creates "ROOT", which starts the lamp, tone, RTP and signalling tasks and the link monitor.
void appCreateKV();

}  // namespace orv
