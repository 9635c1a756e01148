// The group "sys".
#include <climits>

#include "pform/application/core/commands/groups.h"
#include "pform/application/core/commands/items.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {
namespace show_set {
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

// The VLAN items are served by the command "vlan", and "tos" is the item "tos_id". The items have
// no lines of their own.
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
    " set sys    hf_rxvol             [1-14]            (Handsfree Rx Volume)";

/// A missing image setting is written, and its line runs on into the next one.
Shown show_image_setting(const Item& item) {
  if (const auto value = sys_getenv(item.key)) return *value;
  sys_setenv(item.key, item.when_missing);
  return {kUnset, false};
}

Shown show_spy_level(const Item& /*item*/) {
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

/// Stores the number as it was typed.
Outcome set_type_of_service(const Item& item, std::string_view text) {
  return number_in(text, 0, INT_MAX) ? set_setting(item, text) : Outcome::refused;
}

Outcome set_idle_mode(const Item& item, std::string_view text) {
  const auto mode = number_in(text, 0, 1);
  return mode ? set_setting(item, *mode == 1 ? "1" : "0") : Outcome::refused;
}

template <std::uint8_t ConfigRecord::*Field>
constexpr Kind kVolume = {
    [](const Item&) -> Shown { return EnvValue::format("%d", gw_config_record.*Field); },
    [](const Item&, std::string_view text) {
      const auto step = number_in(text, 1, kLoudest);
      if (step) gw_config_record.*Field = static_cast<std::uint8_t>(*step);
      return step ? Outcome::changed : Outcome::refused;
    }};

constexpr Kind kImageSetting = {show_image_setting, set_setting};

// clang-format off
constexpr Item kItems[] = {
    {"BOOT_NAME", kImageSetting, nullptr, "show sys    BOOT_NAME           :  %s", "BOOT_NAME", kUnset},
    {"BOOT_SIZE", kImageSetting, nullptr, "show sys    BOOT_SIZE           :  %s", "BOOT_SIZE", kUnset},
    {"BOOT_VER", kImageSetting, nullptr, "show sys    BOOT_VER            :  %s", "BOOT_VER", kUnset},
    {"DSP_NAME", kImageSetting, nullptr, "show sys    DSP_NAME            :  %s", "DSP_NAME", kUnset},
    {"DSP_SIZE", kImageSetting, nullptr, "show sys    DSP_SIZE            :  %s", "DSP_SIZE", kUnset},
    {"DSP_VER", kImageSetting, nullptr, "show sys    DSP_VER             :  %s", "DSP_VER", kUnset},
    {"IMAGE_INDEX", kImageSetting, nullptr, "show sys    IMAGE_INDEX         :  %s", "IMAGE_INDEX", "0"},
    {"IMAGE1_NAME", kImageSetting, nullptr, "show sys    IMAGE1_NAME         :  %s", "IMAGE1_NAME", kUnset},
    {"IMAGE1_SIZE", kImageSetting, nullptr, "show sys    IMAGE1_SIZE         :  %s", "IMAGE1_SIZE", kUnset},
    {"IMAGE1_VER", kImageSetting, nullptr, "show sys    IMAGE1_VER          :  %s", "IMAGE1_VER", kUnset},
    {"IMAGE2_NAME", kImageSetting, nullptr, "show sys    IMAGE2_NAME         :  %s", "IMAGE2_NAME", kUnset},
    {"IMAGE2_SIZE", kImageSetting, nullptr, "show sys    IMAGE2_SIZE         :  %s", "IMAGE2_SIZE", kUnset},
    {"IMAGE2_VER", kImageSetting, nullptr, "show sys    IMAGE2_VER          :  %s", "IMAGE2_VER", kUnset},
    {"spylevel", {show_spy_level, set_spy_level}, nullptr, "show sys    spylevel            :  %s"},
    {"tos_enable", {show_setting, set_true_or_false}, nullptr,
     "show sys    tos_enable          :  %s", "TOS_ENABLE"},
    {"tos_id", {show_setting, set_type_of_service}, nullptr,
     "show sys    tos_id              :  %s", "TOS_ID"},
    {"idle_mode", {show_setting, set_idle_mode}, nullptr,
     "show sys\tidle_mode\t\t\t:  %s[0/1]", "HOTDESK_MODE"},
    {"hs_txvol", kVolume<&ConfigRecord::hs_txvol>, nullptr, "show sys    hs_txvol            :  %s"},
    {"hs_rxvol", kVolume<&ConfigRecord::hs_rxvol>, nullptr, "show sys    hs_rxvol            :  %s"},
    {"hf_txvol", kVolume<&ConfigRecord::hf_txvol>, nullptr, "show sys    hf_txvol            :  %s"},
    {"hf_rxvol", kVolume<&ConfigRecord::hf_rxvol>, nullptr, "show sys    hf_rxvol            :  %s"},
};
// clang-format on

constexpr Group kGroup = {kItems, kUsage, "use 'set sys' command", system_cmd_usage};

}  // namespace
}  // namespace show_set

int system_cmd_show() {
  show_set::list_items(show_set::kGroup);
  return 0;
}

int system_cmd_set(dbg_args words) {
  return show_set::set_item(show_set::kGroup, words);
}

int system_cmd_usage() {
  return show_set::print_usage(show_set::kGroup);
}

}  // namespace orv
