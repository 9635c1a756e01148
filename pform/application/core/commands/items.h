// What "show" and "set" work on: groups of items, and the kinds of item that the groups share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pform/application/core/commands/values.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv::show_set {

enum class Outcome {
  changed,
  refused,
  /// Refused, and the item has said why.
  explained,
  not_stored,
};

/// An item's value as the listing shows it.
struct Shown {
  EnvValue text;
  /// A setting that was missing is listed without the end of its line.
  bool ends_line = true;

  Shown(const char* value) : text(value) {}      // NOLINT(google-explicit-constructor)
  Shown(const EnvValue& value) : text(value) {}  // NOLINT(google-explicit-constructor)
  Shown(const EnvValue& value, bool line_end) : text(value), ends_line(line_end) {}
};

struct Item;

/// How an item reads, and how it takes a value. One that is refused changes nothing.
struct Kind {
  Shown (*show)(const Item& item);
  Outcome (*set)(const Item& item, std::string_view value);
};

struct Item {
  const char* name;
  Kind kind;
  /// Its whole line of the group's usage; null where the group's usage has none for it.
  const char* usage;
  /// Its line of the listing, with one %s for the value.
  const char* line;
  /// For a setting: its key, and what it is given when "show" finds it missing.
  const char* key = nullptr;
  const char* when_missing = nullptr;
};

struct Group {
  std::span<const Item> items;
  /// What stands before the items' lines in the usage.
  const char* usage_heading;
  /// The line that follows "Command not recognized" for an unknown item.
  const char* hint;
  /// The group's own usage printer, which `set_item` calls.
  int (*usage)();
};

/// A word that may be typed, and what it stands for.
template <class T>
struct Choice {
  std::string_view word;
  T value;
};

/// Prints the heading and the items' lines.
int print_usage(const Group& group);
/// An empty line, a line for each item, and an empty line. `first` runs after the first line.
void list_items(const Group& group, void (*first)() = nullptr);
/// `words` begins with the group's name. Prints "OK" for a change that was stored, and returns 1
/// then; else 0. A refused value prints the item's usage line, or the group's usage.
int set_item(const Group& group, dbg_args words);

/// From the result of `sys_setenv`.
inline Outcome stored(int result) {
  return result == 0 ? Outcome::changed : Outcome::not_stored;
}

EnvValue masked(std::string_view secret);
std::optional<int> number_in(std::string_view text, int least, int most);

/// A setting that is missing is first written with `when_missing`.
Shown show_setting(const Item& item);
Outcome set_setting(const Item& item, std::string_view value);
inline constexpr Kind kText = {show_setting, set_setting};

/// A byte of the configuration record that is on or off.
template <std::uint8_t ConfigRecord::*Field>
inline constexpr Kind kSwitch = {
    [](const Item&) -> Shown { return gw_config_record.*Field == 1 ? "On" : "Off"; },
    [](const Item&, std::string_view value) {
      const int on = util_on_off_parse_value(value);
      if (on < 0) return Outcome::refused;
      gw_config_record.*Field = static_cast<std::uint8_t>(on);
      return Outcome::changed;
    }};

}  // namespace orv::show_set
