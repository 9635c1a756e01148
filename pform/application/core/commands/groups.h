// The groups of "show" and "set". Each set handler takes the words from the group's name on, and
// returns 1 after a change that was stored, else 0. They run in the shell's task.
#pragma once

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {

int network_cmd_show();
int network_cmd_set(dbg_args words);
int network_cmd_usage();

int system_cmd_show();
int system_cmd_set(dbg_args words);
int system_cmd_usage();

int coding_cmd_show();
int coding_cmd_set(dbg_args words);
int coding_cmd_usage();

int kp_cmd_show();
int kp_cmd_set(dbg_args words);
int kp_cmd_usage();

}  // namespace orv
