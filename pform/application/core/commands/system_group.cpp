// The group "sys".
#include <climits>

#include "pform/application/core/commands/items.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv::show_set {
namespace {

constexpr const char* kUnset = "vorlish";
constexpr int kLoudest = 14;

constexpr const char* kSpyLevels[] = {
    "0-superfluous information",
    "1-entering function",
    "2-normal and expected event",
    "3-minor unexpected event",
    "4-major unexpected event",
    "5-fatal error",
    "6-Level to turn off Spy Information",
};

// The VLAN items are served by the command "vlan", and "tos" is the item "tos_id".
constexpr const char* kUsage =
    "[ SYSTEM COMMAND ] \n"
    " set sys    vlan_enable          [0|1|on|off]      (vlan usage)\n"
    " set sys    vlan_pri             [0-7]             (vlan priority)\n"
    " set sys    vlan_id              [0-4095]          (vlan id)\n"
    " set sys\t  idle_mode \t\t   [0|1] \t         (Hotdesk Service usage)\n"
    " set sys    tos_enable           [0|1|on|off]      (Type of Services usage)\n"
    " set sys    tos                  [numberic value]  (Type of Services : DSCP)\n"
    " set sys    hs_txvol             [1-14]            (Handset Tx Volume)\n"
    " set sys    hs_rxvol             [1-14]            (Handset Rx Volume)\n"
    " set sys    hf_txvol             [1-14]            (Handsfree Tx Volume)\n"
    " set sys    hf_rxvol             [1-14]            (Handsfree Rx Volume)\n";

EnvValue show_spy_level(const Item& /*item*/) {
  if (gw_config_record.spy_level <= SPY_OFF) return kSpyLevels[gw_config_record.spy_level];
  gw_config_record.spy_level = SPY_MINOR;
  appConfigStore();
  return "3-level to turn off spy information";
}

Outcome set_spy_level(const Item& /*item*/, std::string_view text) {
  const auto level = number_in(text, SPY_INFO, SPY_OFF);
  if (!level) return Outcome::refused;
  gw_config_record.spy_level = static_cast<std::uint8_t>(*level);
  XspySetLevel(kSpyAllKeys, gw_config_record.spy_level);
  return Outcome::changed;
}

Outcome set_true_or_false(const Item& item, std::string_view text) {
  const int on = util_on_off_parse_value(text);
  return on < 0 ? Outcome::refused : set_setting(item, on != 0 ? "TRUE" : "FALSE");
}

template <int Most>
Outcome set_number(const Item& item, std::string_view text) {
  const auto number = number_in(text, 0, Most);
  return number ? stored(env_set_number(item.key, *number)) : Outcome::refused;
}

template <std::uint8_t ConfigRecord::*Field>
constexpr Kind kVolume = {
    [](const Item&) { return EnvValue::format("%d", gw_config_record.*Field); },
    [](const Item&, std::string_view text) {
      const auto step = number_in(text, 1, kLoudest);
      if (step) gw_config_record.*Field = static_cast<std::uint8_t>(*step);
      return step ? Outcome::changed : Outcome::refused;
    }};

constexpr Item image_key(const char* key, const char* when_missing = kUnset) {
  return {key, kText, nullptr, key, when_missing};
}

// clang-format off
constexpr Item kItems[] = {
    image_key("BOOT_NAME"), image_key("BOOT_SIZE"), image_key("BOOT_VER"),
    image_key("DSP_NAME"), image_key("DSP_SIZE"), image_key("DSP_VER"),
    image_key("IMAGE_INDEX", "0"),
    image_key("IMAGE1_NAME"), image_key("IMAGE1_SIZE"), image_key("IMAGE1_VER"),
    image_key("IMAGE2_NAME"), image_key("IMAGE2_SIZE"), image_key("IMAGE2_VER"),
    {"spylevel", {show_spy_level, set_spy_level}},
    {.name = "tos_enable", .kind = {show_setting, set_true_or_false}, .key = "TOS_ENABLE"},
    {.name = "tos_id", .kind = {show_setting, set_number<INT_MAX>}, .key = "TOS_ID"},
    {.name = "idle_mode", .kind = {show_setting, set_number<1>}, .key = "HOTDESK_MODE",
     .line = "show sys\tidle_mode\t\t\t:  %s[0/1]\n"},
    {"hs_txvol", kVolume<&ConfigRecord::hs_txvol>},
    {"hs_rxvol", kVolume<&ConfigRecord::hs_rxvol>},
    {"hf_txvol", kVolume<&ConfigRecord::hf_txvol>},
    {"hf_rxvol", kVolume<&ConfigRecord::hf_rxvol>},
};
// clang-format on

}  // namespace

constexpr Group kSystemGroup = {"sys", kItems, kUsage, 20};

}  // namespace orv::show_set
