// Xspy, the leveled trace log. Lines are formatted by the caller and printed by the task "XSPY".
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace orv {

enum SpyLevel : std::uint32_t {
  SPY_INFO = 0,
  SPY_ENTER = 1,
  SPY_EVENT = 2,
  SPY_MINOR = 3,
  SPY_MAJOR = 4,
  SPY_FATAL = 5,
  SPY_OFF = 6,
};

/// A row of the key table. Setting key 0, "All Keys", sets every row.
using SpyKey = std::uint16_t;
inline constexpr SpyKey kSpyAllKeys = 0;
inline constexpr SpyKey kSpyTableRows = 75;

struct SpyKeyInfo {
  base::FixedText<16> name;  ///< Empty from the end marker on.
  std::uint32_t index = 0;
  std::uint32_t level = 0;
  std::uint32_t destination = 0;
};

/// Returns the row of that name, whose case does not matter, adding it with `level` if it is new.
/// Returns 0 when the table is full.
SpyKey kv_spy_table_add_entry(std::string_view name, std::uint32_t level,
                              std::uint32_t destination = 0);
SpyKey kv_spy_table_add_entry_p(std::string_view name, std::uint32_t level,
                                std::uint32_t destination = 0);

/// Logs a line if `level` reaches the key's threshold and the system's spy level is not off. Never
/// waits: a line that finds no room is counted as lost. Never pass it a password or a key.
[[gnu::format(printf, 3, 4)]] int Xspy(SpyKey key, SpyLevel level, const char* format, ...);
/// For tracing call flow: it indents by level, and the system's spy level does not gate it.
[[gnu::format(printf, 3, 4)]] int Xspy_p(SpyKey key, SpyLevel level, const char* format, ...);

int XspySetLevel(SpyKey key, std::uint32_t level);
std::uint32_t XspyGetLevel(SpyKey key);
int XspySetDest(SpyKey key, std::uint32_t destination);
std::uint32_t XspyGetDest(SpyKey key);
/// Gives every key the level that it was added with.
void XspyRestoreLevels();

/// Null for a key outside the table.
const SpyKeyInfo* MXSpyKeyInfo(SpyKey key);
const char* kv_spy_get_name(SpyKey key);
/// Empty for a number that is no level.
const char* MXSpyLevelsDesc(std::uint32_t level);
/// Sets one row's threshold, even row 0's. Returns the row's index.
int kv_spy_table_set_entry(SpyKey key, std::uint32_t level);

/// The time of day as "hh:mm:ss[mmm]".
base::FixedText<13> time_xspy_show();

/// Create and delete the line buffers, the queue and the task. The environment calls them.
int mvxDbgInit();
int mvxDbgTerm();

}  // namespace orv
