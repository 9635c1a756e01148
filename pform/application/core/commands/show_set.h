// The developer commands "show" and "set", which read and change settings without the menus.
#pragma once

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {

int show_cmd_proc(dbg_args argv);
/// Prints "OK" only for a change that was stored.
int set_cmd_proc(dbg_args argv);

}  // namespace orv
