// A trace key of the voice engine's, made anew on a fresh executive, so that a test reads exactly
// the lines of the level it chooses.
#pragma once

#include <cstdint>
#include <string_view>

#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {

/// Starts the executive afresh with the trace's own level at 0, and returns the key `name` shown
/// from `level`. The key's first level is 3, to which `XspyRestoreLevels` puts it back.
inline SpyKey start_with_trace_key(std::string_view name, std::uint32_t level) {
  mvxCreate();
  gw_config_record.spy_level = 0;
  const SpyKey key = kv_spy_table_add_entry(name, SPY_MINOR);
  XspySetLevel(key, level);
  return key;
}

}  // namespace orv
