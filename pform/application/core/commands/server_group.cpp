// The group "kp": the server slot in use, and the volumes of the call's channel.
#include <algorithm>
#include <climits>

#include "pform/application/core/commands/items.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/ui/menu/validators.h"

namespace orv::show_set {
namespace {

constexpr std::size_t kLongestId = 16;
constexpr std::size_t kLongestPassword = 8;

EnvValue show_slot(const Item& /*item*/) {
  return EnvValue::format("%d", current_server_index);
}

Outcome set_slot(const Item& item, std::string_view text) {
  if (!index_valid(text)) return Outcome::refused;
  const Outcome outcome = set_setting(item, text);
  if (outcome == Outcome::changed) current_server_index = base::leading_number(text);
  return outcome;
}

Outcome set_in_slot(const char* SlotKeys::*key, std::string_view value, bool valid) {
  if (!valid) return Outcome::refused;
  return stored(sys_setenv(server_slot_keys(current_server_index).*key, value));
}

constexpr Kind kAddress = {[](const Item&) { return EnvValue(getServer().address); },
                           [](const Item&, std::string_view text) {
                             return set_in_slot(&SlotKeys::address, text,
                                                check_ip_valid(text) != 0);
                           }};

constexpr Kind kId = {[](const Item&) { return EnvValue(getServer().id); },
                      [](const Item&, std::string_view text) {
                        return set_in_slot(&SlotKeys::id, text, text.size() <= kLongestId);
                      }};

constexpr Kind kPassword = {[](const Item&) { return masked(getServer().password); },
                            [](const Item&, std::string_view text) {
                              return set_in_slot(&SlotKeys::password, text,
                                                 text.size() <= kLongestPassword);
                            }};

/// These are not kept across a restart. A step beyond its table takes the table's last row.
template <std::uint16_t app_channel_rec::*Field, int Most>
constexpr Kind kStep = {
    [](const Item&) { return EnvValue::format("%d", main_mcb.channels[0].*Field); },
    [](const Item&, std::string_view text) {
      const auto step = number_in(text, 0, Most);
      if (!step) return Outcome::refused;
      main_mcb.channels[0].*Field = static_cast<std::uint16_t>(std::min(*step, UINT16_MAX));
      return Outcome::changed;
    }};

using Channel = app_channel_rec;

// clang-format off
constexpr Item kItems[] = {
    {"system_index", {show_slot, set_slot}, "   [1~4]         (KP system index[1~4])",
     "CURRENT_SVR", nullptr, "Current Server Index   :  %s\n"},
    {"systemip", kAddress, "[x.x.x.x]         (KP system IP)"},
    {"phone_id", kId, "[string]          (KP phone user id)"},
    {"phone_pass", kPassword, "[string]          (KP phone user password)"},
    {"ring_vol", kStep<&Channel::ring_vol, 7>, "[numeric value]   (ring_volume:0~7)"},
    {"hs_rx_vol", kStep<&Channel::hs_rx_vol, 7>, "[numeric value]   (handset_rx_volume:0~7)"},
    {"spk_rx_vol", kStep<&Channel::spk_rx_vol, 15>, "[numeric value]   (speaker_rx_volume:0~15)"},
    {"ring_freq", kStep<&Channel::ring_freq, INT_MAX>, "[numeric value]   (ring_frequency)"},
    {"side_vol", kStep<&Channel::side_vol, 7>, "[numeric value]   (side_tone_volume:0~7)"},
    {"key_vol", kStep<&Channel::key_vol, 7>, "[numeric value]   (key_touch_tone_volume:0~7)"},
    {"tx_vol", kStep<&Channel::tx_vol, 7>, "[numeric value]   (tx_volume:0~7)"},
    {"off_ring_vol", kStep<&Channel::off_ring_vol, 7>,
     "[numeric value]   (off_hook_ring_volume:0~7)"},
};
// clang-format on

}  // namespace

constexpr Group kServerGroup = {"kp", kItems, "[ KP COMMAND ] \n", 15};

}  // namespace orv::show_set
