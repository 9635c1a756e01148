// The trace keys and their thresholds.
#include <array>

#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {
namespace {

constexpr std::array aSpyLevels = {
    "General Information",    "Function Entry", "Normal Event",  "Minor Unexpected Event",
    "Major Unexpected Event", "Fatal Error",    "Spy Trace Off",
};

// The last row is never filled: there is always an end marker.
constinit std::array<SpyKeyInfo, kSpyTableRows> MXSpyTable = {
    {{"All Keys", 0, SPY_MINOR}, {"ROOT", 1, SPY_MINOR}}};
constinit std::array<std::uint32_t, kSpyTableRows> MXSpyInitLevel = {SPY_MINOR, SPY_MINOR};

void set_field(SpyKey key, std::uint32_t SpyKeyInfo::*field, std::uint32_t value) {
  for (SpyKeyInfo& row : MXSpyTable) {
    if (!row.name.empty() && (key == kSpyAllKeys || key == row.index)) row.*field = value;
  }
}

}  // namespace

SpyKey kv_spy_table_add_entry(std::string_view name, std::uint32_t level,
                              std::uint32_t destination) {
  decltype(SpyKeyInfo::name) upper;
  for (const char c : name) upper.push_back(base::to_upper(c));

  for (SpyKey key = 0; key < kSpyTableRows - 1; ++key) {
    SpyKeyInfo& row = MXSpyTable[key];
    if (row.name.empty()) {
      row = {upper, key, level, destination};
      MXSpyInitLevel[key] = level;
    }
    if (row.name == upper) return key;
  }
  return kSpyAllKeys;
}

SpyKey kv_spy_table_add_entry_p(std::string_view name, std::uint32_t level,
                                std::uint32_t destination) {
  return kv_spy_table_add_entry(name, level, destination);
}

int XspySetLevel(SpyKey key, std::uint32_t level) {
  set_field(key, &SpyKeyInfo::level, level);
  return 0;
}

std::uint32_t XspyGetLevel(SpyKey key) {
  return key < kSpyTableRows ? MXSpyTable[key].level : SPY_OFF;
}

int XspySetDest(SpyKey key, std::uint32_t destination) {
  set_field(key, &SpyKeyInfo::destination, destination);
  return 0;
}

std::uint32_t XspyGetDest(SpyKey key) {
  return key < kSpyTableRows ? MXSpyTable[key].destination : 0;
}

void XspyRestoreLevels() {
  for (SpyKeyInfo& row : MXSpyTable) {
    if (!row.name.empty()) row.level = MXSpyInitLevel[row.index];
  }
}

const SpyKeyInfo* MXSpyKeyInfo(SpyKey key) {
  return key < kSpyTableRows ? &MXSpyTable[key] : nullptr;
}

const char* kv_spy_get_name(SpyKey key) {
  return key < kSpyTableRows ? MXSpyTable[key].name.c_str() : nullptr;
}

const char* MXSpyLevelsDesc(std::uint32_t level) {
  return level < aSpyLevels.size() ? aSpyLevels[level] : "";
}

int kv_spy_table_set_entry(SpyKey key, std::uint32_t level) {
  if (key >= kSpyTableRows) return 0;
  SpyKeyInfo& row = MXSpyTable[key];
  if (row.index == key) row.level = level;
  return static_cast<int>(row.index);
}

}  // namespace orv
