// The group "coding".
#include <algorithm>

#include "pform/application/core/commands/items.h"
#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv::show_set {
namespace {

constexpr int kG723PacketTime = 30;

struct Coding {
  CodingType type;
  std::string_view word;
  const char* name;
};

constexpr Coding kCodings[] = {
    {kCodingG711Ulaw, "711u", "G711_Ulaw"}, {kCodingG711Alaw, "711a", "G711_Alaw"},
    {kCodingG723, "723_1", "G723.1"},       {kCodingG729A, "729_ab", "G729A"},
    {kCodingG726, "726", "G726"},
};

EnvValue show_type(const Item& /*item*/) {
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

EnvValue show_packet_time(const Item& /*item*/) {
  return EnvValue::format("%d[ms]", gw_config_record.packet_time);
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

constexpr const char* kOnOff = "[0|off|1|on]";

constexpr Item kItems[] = {
    {"type", {show_type, set_type}, "[codec_type<711a|711u|723_1|729_ab|726>]"},
    {"ptime", {show_packet_time, set_packet_time}, "[10|20|30|40]"},
    {"vad", kSwitch<&ConfigRecord::vad>, kOnOff},
    {"cng", kSwitch<&ConfigRecord::cng>, kOnOff},
    {"ec", kSwitch<&ConfigRecord::ec>, kOnOff},
    {"agc", kSwitch<&ConfigRecord::agc>, kOnOff},
    {"nlp", kSwitch<&ConfigRecord::nlp>, kOnOff},
};

}  // namespace

constexpr Group kCodingGroup = {"coding", kItems, "[ CODING COMMAND ] \n", 15};

}  // namespace orv::show_set
