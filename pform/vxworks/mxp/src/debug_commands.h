// The developer shell's built-in module commands.
#pragma once

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {

int dbg_break_cmd(dbg_args argv);
/// "dump" and "mod" take bus addresses, and "exe" the address of a shell routine.
int dbg_dump_cmd(dbg_args argv);
int dbg_exe_cmd(dbg_args argv);
int dbg_modb_cmd(dbg_args argv);
int dbg_spy_cmd(dbg_args argv);
int dbg_wait_cmd(dbg_args argv);

}  // namespace orv
