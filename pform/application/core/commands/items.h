// What "show" and "set" work on: groups of items, and the kinds of item that the groups share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pform/application/core/commands/values.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"

namespace orv::show_set {

enum class Outcome {
  changed,
  refused,
  /// Refused, and the item has said why.
  explained,
  not_stored,
};

struct Item;

/// How an item reads, and how it takes a value. One that is refused changes nothing.
struct Kind {
  EnvValue (*show)(const Item& item);
  Outcome (*set)(const Item& item, std::string_view value);
};

struct Item {
  const char* name;
  Kind kind;
  /// Its line of the group's usage, behind its name; null where the group has a text of its own.
  const char* usage = nullptr;
  /// For a setting: its key, and what "show" gives it when it is missing.
  const char* key = nullptr;
  const char* when_missing = nullptr;
  /// Its line of the listing, where that is not the group's usual one.
  const char* line = nullptr;
};

struct Group {
  const char* name;
  std::span<const Item> items;
  /// What stands before the items in the usage.
  const char* usage_heading;
  /// The width of the names in the listing.
  int name_width;
  void (*before_listing)() = nullptr;
};

extern const Group kNetworkGroup;
extern const Group kSystemGroup;
extern const Group kCodingGroup;
extern const Group kServerGroup;

/// A word that may be typed, and what it stands for.
template <class T>
struct Choice {
  std::string_view word;
  T value;
};

/// From the result of `sys_setenv`.
inline Outcome stored(int result) {
  return result == 0 ? Outcome::changed : Outcome::not_stored;
}

EnvValue masked(std::string_view secret);
std::optional<int> number_in(std::string_view text, int least, int most);

EnvValue show_setting(const Item& item);
Outcome set_setting(const Item& item, std::string_view value);
inline constexpr Kind kText = {show_setting, set_setting};

/// A byte of the configuration record that is on or off.
template <std::uint8_t ConfigRecord::*Field>
inline constexpr Kind kSwitch = {
    [](const Item&) { return EnvValue(gw_config_record.*Field == 1 ? "On" : "Off"); },
    [](const Item&, std::string_view value) {
      const int on = util_on_off_parse_value(value);
      if (on < 0) return Outcome::refused;
      gw_config_record.*Field = static_cast<std::uint8_t>(on);
      return Outcome::changed;
    }};

}  // namespace orv::show_set
