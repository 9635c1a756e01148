// The developer commands "show" and "set", which read and change settings without the menus.
#pragma once

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {

int show_cmd_proc(dbg_args argv);
/// A change that was stored ends with "OK" twice: once from its group, once from the command.
int set_cmd_proc(dbg_args argv);

int show_cmd_usage();
int set_cmd_usage();

}  // namespace orv
