// The group "kp": the server slot in use, and the volumes of the call's channel.
#include <algorithm>
#include <climits>

#include "pform/application/core/commands/groups.h"
#include "pform/application/core/commands/items.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/server_list.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/application/ui/menu/validators.h"

namespace orv {
namespace show_set {
namespace {

constexpr std::size_t kLongestId = 16;
constexpr std::size_t kLongestPassword = 8;

/// The slot in use, as the listing read it.
ServerSlot listed_slot;

void read_slot() {
  listed_slot = getServer();
}

Shown show_slot(const Item& /*item*/) {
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

constexpr Kind kAddress = {[](const Item&) -> Shown { return EnvValue(listed_slot.address); },
                           [](const Item&, std::string_view text) {
                             return set_in_slot(&SlotKeys::address, text,
                                                check_ip_valid(text) != 0);
                           }};

constexpr Kind kId = {[](const Item&) -> Shown { return EnvValue(listed_slot.id); },
                      [](const Item&, std::string_view text) {
                        return set_in_slot(&SlotKeys::id, text, text.size() <= kLongestId);
                      }};

constexpr Kind kPassword = {[](const Item&) -> Shown { return masked(listed_slot.password); },
                            [](const Item&, std::string_view text) {
                              return set_in_slot(&SlotKeys::password, text,
                                                 text.size() <= kLongestPassword);
                            }};

/// These are not kept across a restart. A step beyond its table takes the table's last row.
template <std::uint16_t app_channel_rec::*Field, int Most>
constexpr Kind kStep = {
    [](const Item&) -> Shown { return EnvValue::format("%d", main_mcb.channels[0].*Field); },
    [](const Item&, std::string_view text) {
      const auto step = number_in(text, 0, Most);
      if (!step) return Outcome::refused;
      main_mcb.channels[0].*Field = static_cast<std::uint16_t>(std::min(*step, UINT16_MAX));
      return Outcome::changed;
    }};

using Channel = app_channel_rec;

// clang-format off
constexpr Item kItems[] = {
    {"system_index", {show_slot, set_slot},
     " set kp     system_index      [1~4]         (KP system index[1~4])",
     "Current Server Index   :  %s", "CURRENT_SVR"},
    {"systemip", kAddress,
     " set kp     systemip       [x.x.x.x]         (KP system IP)",
     "show kp     systemip       :  %s"},
    {"phone_id", kId,
     " set kp     phone_id       [string]          (KP phone user id)",
     "show kp     phone_id       :  %s"},
    {"phone_pass", kPassword,
     " set kp     phone_pass     [string]          (KP phone user password)",
     "show kp     phone_pass     :  %s"},
    {"ring_vol", kStep<&Channel::ring_vol, 7>,
     " set kp     ring_vol       [numeric value]   (ring_volume:0~7)",
     "show kp     ring_vol       :  %s"},
    {"hs_rx_vol", kStep<&Channel::hs_rx_vol, 7>,
     " set kp     hs_rx_vol      [numeric value]   (handset_rx_volume:0~7)",
     "show kp     hs_rx_vol      :  %s"},
    {"spk_rx_vol", kStep<&Channel::spk_rx_vol, 15>,
     " set kp     spk_rx_vol     [numeric value]   (speaker_rx_volume:0~15)",
     "show kp     spk_rx_vol     :  %s"},
    {"ring_freq", kStep<&Channel::ring_freq, INT_MAX>,
     " set kp     ring_freq      [numeric value]   (ring_frequency)",
     "show kp     ring_freq      :  %s"},
    {"side_vol", kStep<&Channel::side_vol, 7>,
     " set kp     side_vol       [numeric value]   (side_tone_volume:0~7)",
     "show kp     side_vol       :  %s"},
    {"key_vol", kStep<&Channel::key_vol, 7>,
     " set kp     key_vol        [numeric value]   (key_touch_tone_volume:0~7)",
     "show kp     key_vol        :  %s"},
    {"tx_vol", kStep<&Channel::tx_vol, 7>,
     " set kp     tx_vol         [numeric value]   (tx_volume:0~7)",
     "show kp     tx_vol         :  %s"},
    {"off_ring_vol", kStep<&Channel::off_ring_vol, 7>,
     " set kp     off_ring_vol   [numeric value]   (off_hook_ring_volume:0~7)",
     "show kp     off_ring_vol   :  %s"},
};
// clang-format on

constexpr Group kGroup = {kItems, "[ KP COMMAND ] ", "use 'set kp' command", kp_cmd_usage};

}  // namespace
}  // namespace show_set

int kp_cmd_show() {
  show_set::list_items(show_set::kGroup, show_set::read_slot);
  return 0;
}

int kp_cmd_set(dbg_args words) {
  return show_set::set_item(show_set::kGroup, words);
}

int kp_cmd_usage() {
  return show_set::print_usage(show_set::kGroup);
}

}  // namespace orv
