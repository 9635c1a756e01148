// Finding a group and an item, listing, and the usage. Each group has a file of its own.
#include "pform/application/core/commands/show_set.h"

#include <algorithm>

#include "pform/application/core/commands/items.h"

namespace orv {
namespace show_set {

EnvValue masked(std::string_view secret) {
  EnvValue stars;
  while (stars.size() < secret.size() && stars.push_back('*')) {
  }
  return stars;
}

std::optional<int> number_in(std::string_view text, int least, int most) {
  const auto number = base::parse_number<int>(text);
  return number && *number >= least && *number <= most ? number : std::nullopt;
}

EnvValue show_setting(const Item& item) {
  if (const auto value = sys_getenv(item.key)) return *value;
  if (item.when_missing == nullptr) return {};
  sys_setenv(item.key, item.when_missing);
  return item.when_missing;
}

Outcome set_setting(const Item& item, std::string_view value) {
  return stored(sys_setenv(item.key, value));
}

}  // namespace show_set

namespace {

using namespace show_set;

constexpr const Group* kGroups[] = {&kNetworkGroup, &kSystemGroup, &kCodingGroup, &kServerGroup};

int not_recognized(const char* hint_verb, const char* hint_group = "") {
  return XdbgPrintf("Command not recognized\nuse '%s%s' command\n", hint_verb, hint_group);
}

const Group* group_named(std::string_view name) {
  const auto* const found = std::ranges::find(kGroups, name, &Group::name);
  return found != std::end(kGroups) ? *found : nullptr;
}

int list_groups(const char* heading, const char* line) {
  XdbgPutS(heading);
  for (const Group* group : kGroups) XdbgPrintf(line, group->name);
  return 0;
}

void print_usage(const Group& group, const Item& item) {
  XdbgPrintf(" set %-6s %-14s %s\n", group.name, item.name, item.usage);
}

int print_usage(const Group& group) {
  XdbgPutS(group.usage_heading);
  for (const Item& item : group.items) {
    if (item.usage != nullptr) print_usage(group, item);
  }
  return 0;
}

void print_listing(const Group& group) {
  if (group.before_listing != nullptr) group.before_listing();
  XdbgPutS("\n");
  for (const Item& item : group.items) {
    const EnvValue value = item.kind.show(item);
    if (item.line != nullptr) {
      XdbgPrintf(item.line, value.c_str());
    } else {
      XdbgPrintf("show %-6s %-*s:  %s\n", group.name, group.name_width, item.name, value.c_str());
    }
  }
  XdbgPutS("\n");
}

void change(const Group& group, const Item& item, dbg_args value) {
  Outcome outcome = value.empty() ? Outcome::refused : item.kind.set(item, value.front());
  if (outcome == Outcome::changed && appConfigStore() == 0) outcome = Outcome::not_stored;

  // One from the item and one from the command.
  if (outcome == Outcome::changed) XdbgPutS("OK\nOK\n");
  if (outcome == Outcome::not_stored) XdbgPutS("The change could not be stored.\n");
  if (outcome != Outcome::refused) return;
  if (item.usage != nullptr) {
    print_usage(group, item);
  } else {
    print_usage(group);
  }
}

}  // namespace

int show_cmd_proc(dbg_args argv) {
  if (argv.size() < 2) return list_groups("[Show Command] \n", " show %-9s\n");
  const Group* const group = group_named(argv[1]);
  if (group == nullptr) return not_recognized("show");
  print_listing(*group);
  return XdbgPutS("OK\n");
}

int set_cmd_proc(dbg_args argv) {
  if (argv.size() < 2) return list_groups("[Set Command]\n", " set %-8s\n");
  const Group* const group = group_named(argv[1]);
  if (group == nullptr) return not_recognized("show");
  if (argv.size() < 3) return print_usage(*group);
  const auto item = std::ranges::find(group->items, argv[2], &Item::name);
  if (item == group->items.end()) return not_recognized("set ", group->name);
  change(*group, *item, argv.subspan(3));
  return 0;
}

}  // namespace orv
