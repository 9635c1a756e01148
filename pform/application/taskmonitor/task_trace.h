// The task trace: a copy of what the console prints, while a developer has it switched on.
#pragma once

namespace orv {

/// The serial driver calls it with each character that it sends. It never waits.
void write_task_trace(char sent);

}  // namespace orv
