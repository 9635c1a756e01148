// The commands "show" and "set": finding a group and an item, listing, and the usage. Each group
// has a file of its own.
#include "pform/application/core/commands/show_set.h"

#include <algorithm>

#include "pform/application/core/commands/groups.h"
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

Shown show_setting(const Item& item) {
  if (const auto value = sys_getenv(item.key)) return *value;
  if (item.when_missing == nullptr) return EnvValue();
  sys_setenv(item.key, item.when_missing);
  return item.when_missing;
}

Outcome set_setting(const Item& item, std::string_view value) {
  return stored(sys_setenv(item.key, value));
}

int print_usage(const Group& group) {
  XdbgPutS(group.usage_heading);
  XdbgPutS("\n");
  for (const Item& item : group.items) {
    if (item.usage != nullptr) XdbgPrintf("%s\n", item.usage);
  }
  return 0;
}

void list_items(const Group& group, void (*first)()) {
  XdbgPutS("\n");
  if (first != nullptr) first();
  for (const Item& item : group.items) {
    const Shown shown = item.kind.show(item);
    XdbgPrintf(item.line, shown.text.c_str());
    if (shown.ends_line) XdbgPutS("\n");
  }
  XdbgPutS("\n");
}

int set_item(const Group& group, dbg_args words) {
  if (words.size() < 2) return group.usage();
  const auto item = std::ranges::find(group.items, words[1], &Item::name);
  if (item == group.items.end()) {
    XdbgPrintf("Command not recognized\n%s\n", group.hint);
    return 0;
  }
  Outcome outcome = words.size() < 3 ? Outcome::refused : item->kind.set(*item, words[2]);
  if (outcome == Outcome::changed && appConfigStore() == 0) outcome = Outcome::not_stored;
  switch (outcome) {
    case Outcome::changed:
      XdbgPutS("OK\n");
      return 1;
    case Outcome::not_stored:
      XdbgPutS("The change could not be stored.\n");
      break;
    case Outcome::refused:
      if (item->usage != nullptr) {
        XdbgPrintf("%s\n", item->usage);
      } else {
        group.usage();
      }
      break;
    case Outcome::explained:
      break;
  }
  return 0;
}

}  // namespace show_set

namespace {

struct GroupCommands {
  std::string_view name;
  int (*show)();
  int (*set)(dbg_args words);
};

constexpr GroupCommands kGroups[] = {
    {"net", network_cmd_show, network_cmd_set},
    {"sys", system_cmd_show, system_cmd_set},
    {"coding", coding_cmd_show, coding_cmd_set},
    {"kp", kp_cmd_show, kp_cmd_set},
};

const GroupCommands* group_named(std::string_view name) {
  const auto* const found = std::ranges::find(kGroups, name, &GroupCommands::name);
  return found != std::end(kGroups) ? found : nullptr;
}

int not_recognized() {
  return XdbgPutS("Command not recognized\nuse 'show' command\n");
}

}  // namespace

int show_cmd_usage() {
  return XdbgPutS(
      "[Show Command] \n"
      " show net      \n"
      " show sys      \n"
      " show coding   \n"
      " show kp       \n");
}

int set_cmd_usage() {
  return XdbgPutS(
      "[Set Command]\n"
      " set net     \n"
      " set sys     \n"
      " set coding  \n"
      " set kp      \n");
}

int show_cmd_proc(dbg_args argv) {
  if (argv.size() < 2) return show_cmd_usage();
  const GroupCommands* const group = group_named(argv[1]);
  if (group == nullptr) return not_recognized();
  group->show();
  return XdbgPutS("OK\n");
}

int set_cmd_proc(dbg_args argv) {
  if (argv.size() < 2) return set_cmd_usage();
  const GroupCommands* const group = group_named(argv[1]);
  if (group == nullptr) return not_recognized();
  // The group has printed an "OK" of its own for a change, and a refusal ends without one.
  if (group->set(argv.subspan(1)) == 1) XdbgPutS("OK\n");
  return 0;
}

}  // namespace orv
