// The developer command "vlan", which changes single entries of the switch.
#include "pform/application/network/vlan/command.h"

#include <algorithm>

#include "base/text.h"
#include "pform/bsp/ethernet/bridge.h"

namespace orv {
namespace {

constexpr VlanRefusal kUnknownCommand{false, true, "parse errror"};
constexpr VlanRefusal kMalformedRoute{false, true, "parse error"};
constexpr VlanRefusal kRefusedRoute{true, false, "parse error"};
constexpr VlanRefusal kUnknownPort{false, true, "unrecognized port option"};
constexpr VlanRefusal kUnknownOption{false, true, "unrecognized option"};
constexpr VlanRefusal kInvalidPvid{true, true, "invalid PVID"};
constexpr VlanRefusal kInvalidSetting{true, false, "invalid setting"};
constexpr VlanRefusal kInvalidPriority{false, true, "invalid priority setting"};

struct PortName {
  std::string_view name;
  int number;
};
constexpr PortName vlan_str_2_port[] = {{"LAN", kLanPort}, {"PC", kPcPort}, {"VIRT", kHostPort}};

constexpr std::size_t kLongestPortList = 29;

const VlanRefusal* unless_ok(int result, const VlanRefusal& refusal) {
  return result == port::OK ? nullptr : &refusal;
}

std::optional<int> parse_vlan_port(std::string_view name) {
  const auto* const row = std::ranges::find(vlan_str_2_port, name, &PortName::name);
  return row != std::end(vlan_str_2_port) ? std::optional(row->number) : std::nullopt;
}

std::optional<port::PortMask> parse_vlan_ports(std::string_view list) {
  if (list == "NONE") return 0;
  port::PortMask mask = 0;
  for (list = list.substr(0, kLongestPortList); !list.empty();) {
    const auto number = parse_vlan_port(base::take_field(list, '|'));
    if (!number) return std::nullopt;
    mask |= 1U << (*number - kLanPort);
  }
  return mask;
}

/// `words` follow "route".
const VlanRefusal* apply_route(dbg_args words) {
  const bool adds = words.size() == 4 && words[0] == "add";
  const bool deletes = words.size() == 2 && words[0] == "del";
  if (!adds && !deletes) return &kMalformedRoute;
  const int id = base::leading_number(words[1]);
  if (!is_vlan_id(id)) return &kMalformedRoute;
  if (deletes) return unless_ok(bridgeVlanConfig(BridgeEdit::remove, id, 0, 0), kRefusedRoute);

  const auto members = parse_vlan_ports(words[2]);
  const auto untagged = parse_vlan_ports(words[3]);
  if (!members || !untagged) return &kMalformedRoute;
  return unless_ok(bridgeVlanConfig(BridgeEdit::add, id, *members, *untagged), kRefusedRoute);
}

const VlanRefusal* apply_option(int number, std::string_view option, dbg_args values) {
  const auto value = [values](std::size_t index) { return base::leading_number(values[index]); };
  if (option == "priority" && values.size() == 2) {
    return unless_ok(bridgePriorityMap(number, value(0), value(1)), kInvalidPriority);
  }
  if (values.size() != 1) return &kUnknownOption;
  if (option == "pvid") {
    return unless_ok(bridgeConfig(BridgeSetting::port_vlan, number, value(0)), kInvalidPvid);
  }
  const auto turn = [&](BridgeSetting setting) {
    const int state = values[0] == "on" ? kBridgeOn : kBridgeOff;
    return unless_ok(bridgeConfig(setting, number, state), kInvalidSetting);
  };
  if (option == "drop_untagged") return turn(BridgeSetting::drop_untagged);
  if (option == "ingress") return turn(BridgeSetting::ingress_check);
  return &kUnknownOption;
}

void hwu_vlan_dbg_usage() {
  XdbgPutS(
      "Vlan debug commands:\n"
      "    vlan route add <pvid> <egress ports> <untag ports>\n"
      "    vlan route del <pvid>\n"
      "    vlan cfg <port> pvid <pvid>\n"
      "    vlan cfg <port> drop_untagged on|off\n"
      "    vlan cfg <port> ingress on|off\n"
      "    vlan cfg <port> priority <in_level> <out_level>\n"
      "\n"
      "<port> is one of the following: LAN, PC, or VIRT\n"
      "<ports> is either a combination of <port>'s or NONE, example: LAN|PC\n");
  XdbgPrintf("<pvid> is a value between %u and %u\n", kMinVlanId, kMaxVlanId);
  XdbgPrintf("<in/out_level> is a value between %u and %u\n", 0, kMaxPriority);
}

}  // namespace

const VlanRefusal* apply_vlan_command(dbg_args words) {
  if (!words.empty() && words[0] == "route") return apply_route(words.subspan(1));
  if (words.size() < 3 || words[0] != "cfg") return &kUnknownCommand;
  const auto number = parse_vlan_port(words[1]);
  return number ? apply_option(*number, words[2], words.subspan(3)) : &kUnknownPort;
}

int hwu_vlan_dbg_cmd(dbg_args argv) {
  const VlanRefusal* const refusal = apply_vlan_command(argv.subspan(1));
  if (refusal == nullptr) {
    XdbgPutS("OK\n");
  } else {
    if (refusal->says_error) XdbgPutS("ERROR\n");
    if (refusal->shows_usage) hwu_vlan_dbg_usage();
  }
  return 0;
}

}  // namespace orv
