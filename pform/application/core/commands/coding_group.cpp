// The group "coding".
#include <algorithm>

#include "pform/application/core/commands/groups.h"
#include "pform/application/core/commands/items.h"

namespace orv {
namespace show_set {
namespace {

constexpr int kG723PacketTime = 30;

struct Coding {
  CodingType type;
  std::string_view word;
  const char* name;
};

/// The first is what an unknown coding type becomes.
constexpr Coding kCodings[] = {
    {kCodingG711Ulaw, "711u", "G711_Ulaw"}, {kCodingG711Alaw, "711a", "G711_Alaw"},
    {kCodingG723, "723_1", "G723.1"},       {kCodingG729A, "729_ab", "G729A"},
    {kCodingG726, "726", "G726"},
};

Shown show_type(const Item& /*item*/) {
  for (const Coding& coding : kCodings) {
    if (coding.type == gw_config_record.coding_type) return coding.name;
  }
  gw_config_record.coding_type = kCodings[0].type;
  appConfigStore();
  return kCodings[0].name;
}

Outcome set_type(const Item& /*item*/, std::string_view word) {
  const auto* const coding = std::ranges::find(kCodings, word, &Coding::word);
  if (coding == std::end(kCodings)) return Outcome::refused;
  gw_config_record.coding_type = coding->type;
  return Outcome::changed;
}

Shown show_packet_time(const Item& /*item*/) {
  return EnvValue::format("%d", gw_config_record.packet_time);
}

Outcome set_packet_time(const Item& /*item*/, std::string_view text) {
  const auto time = number_in(text, 10, 40);
  if (!time || *time % 10 != 0) return Outcome::refused;
  if (gw_config_record.coding_type == kCodingG723 && *time != kG723PacketTime) {
    XdbgPrintf(" 723.1 Codec is invalid value(%d)\n", *time);
    return Outcome::explained;
  }
  gw_config_record.packet_time = static_cast<std::uint8_t>(*time);
  return Outcome::changed;
}

// clang-format off
constexpr Item kItems[] = {
    {"type", {show_type, set_type},
     " set coding type           [codec_type<711a|711u|723_1|729_ab|726>]",
     "show coding type           :  %s"},
    {"ptime", {show_packet_time, set_packet_time},
     " set coding ptime          [10|20|30|40]",
     "show coding ptime          :  %s[ms]"},
    {"vad", kSwitch<&ConfigRecord::vad>,
     " set coding vad            [0|off|1|on]",
     "show coding vad            :  %s"},
    {"cng", kSwitch<&ConfigRecord::cng>,
     " set coding cng            [0|off|1|on]",
     "show coding cng            :  %s"},
    {"ec", kSwitch<&ConfigRecord::ec>,
     " set coding ec             [0|off|1|on]",
     "show coding ec             :  %s"},
    {"agc", kSwitch<&ConfigRecord::agc>,
     " set coding agc            [0|off|1|on]",
     "show coding agc            :  %s"},
    {"nlp", kSwitch<&ConfigRecord::nlp>,
     " set coding nlp            [0|off|1|on]",
     "show coding nlp            :  %s"},
};
// clang-format on

constexpr Group kGroup = {kItems, "[ CODING COMMAND ] ", "use 'set coding' command",
                          coding_cmd_usage};

}  // namespace
}  // namespace show_set

int coding_cmd_show() {
  show_set::list_items(show_set::kGroup);
  return 0;
}

int coding_cmd_set(dbg_args words) {
  return show_set::set_item(show_set::kGroup, words);
}

int coding_cmd_usage() {
  return show_set::print_usage(show_set::kGroup);
}

}  // namespace orv
