// The developer command "vlan", which changes single entries of the switch.
#pragma once

#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {

/// How a command that fails is reported.
struct VlanRefusal {
  /// At the console: "ERROR", the usage text, or both.
  bool says_error;
  bool shows_usage;
  /// In a file, before the number of the line.
  const char* text;
};

/// Carries out the words that follow "vlan", and prints nothing. Returns null on success.
const VlanRefusal* apply_vlan_command(dbg_args words);

int hwu_vlan_dbg_cmd(dbg_args argv);

}  // namespace orv
