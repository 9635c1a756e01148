// The VLAN set-ups of the Ethernet switch.
#include "pform/application/network/vlan/vlan.h"

#include "pform/application/network/vlan/command.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/ethernet/bridge.h"
#include "port/shell.h"

namespace orv {
namespace {

using port::kAllPortsMask;
using port::kHostPortMask;
using port::kLanPortMask;
using port::kPcPortMask;

constexpr int kTestPriority = 2;

int add_vlan(int vlan_id, port::PortMask members, port::PortMask untagged) {
  return bridgeVlanConfig(BridgeEdit::add, vlan_id, members, untagged);
}

void add_default_vlan() {
  add_vlan(kDefaultVlan, kAllPortsMask, kAllPortsMask);
}

void set_port_vlan(int port_number, int vlan_id) {
  bridgeConfig(BridgeSetting::port_vlan, port_number, vlan_id);
}

/// Untagged frames arrive with priority 0.
int set_untagged_priority(int port_number, int priority) {
  return bridgePriorityMap(port_number, 0, priority);
}

int forward_all(int vlan_id) {
  return BridgeVlanFwdAllConfig(vlan_id, kAllPortsMask, kAllPortsMask);
}

void set_up_plain() {
  add_default_vlan();
  for (const int number : {kLanPort, kPcPort, kHostPort}) set_port_vlan(number, kDefaultVlan);
}

/// Puts what one port sends into a VLAN of its own.
int trunk_one_port(int port_number, int vlan_id, int priority, port::PortMask members,
                   port::PortMask untagged) {
  set_up_plain();
  add_vlan(vlan_id, members, untagged);
  add_default_vlan();
  set_port_vlan(port_number, vlan_id);
  set_untagged_priority(port_number, priority);
  forward_all(kDefaultVlan);
  return forward_all(vlan_id);
}

int vlan_cmd(bool on, int vlan_id, int priority, int port_vlan_priority) {
  const NetworkType type = ORV77XX_get_network_type();
  if (type != NETWORK_TYPE_SWITCH) return static_cast<int>(type);
  if (!on) return vlanDel(vlan_id);
  vlanAdd(vlan_id, port_vlan_priority);
  return set_untagged_priority(kHostPort, priority);
}

int test_vlanon() {
  add_vlan(kDefaultVlan, kLanPortMask | kHostPortMask, kHostPortMask);
  set_port_vlan(kHostPort, kDefaultVlan);
  return set_untagged_priority(kHostPort, kTestPriority);
}

int test_vlanoff() {
  return add_vlan(kDefaultVlan, kLanPortMask | kHostPortMask, kLanPortMask | kHostPortMask);
}

}  // namespace

void hwu_vlan_init() {
  set_up_plain();
  forward_all(kDefaultVlan);
  kv_add_cmd("vlan", hwu_vlan_dbg_cmd, "Eswitch VLAN Commands");
}

int trunk_lan2virt(int vlan_id, int priority) {
  // The telephone's own port gets these frames tagged, and its driver takes the tag off.
  return trunk_one_port(kHostPort, vlan_id, priority, kLanPortMask | kHostPortMask, 0);
}

int trunk_lan2pc(int vlan_id, int priority) {
  return trunk_one_port(kPcPort, vlan_id, priority, kLanPortMask | kPcPortMask, kPcPortMask);
}

int trunk_lan2virt_n_lan2pc(int phone_vlan, int pc_vlan, int phone_priority, int pc_priority) {
  set_up_plain();
  add_vlan(phone_vlan, kAllPortsMask, kHostPortMask);
  add_vlan(pc_vlan, kAllPortsMask, kPcPortMask);
  add_default_vlan();
  set_port_vlan(kLanPort, pc_vlan);
  set_port_vlan(kPcPort, pc_vlan);
  set_port_vlan(kHostPort, phone_vlan);
  set_untagged_priority(kHostPort, phone_priority);
  set_untagged_priority(kPcPort, pc_priority);
  forward_all(kDefaultVlan);
  forward_all(phone_vlan);
  return forward_all(pc_vlan);
}

SHELL_ROUTINE(trunk_lan2virt);
SHELL_ROUTINE(trunk_lan2pc);
SHELL_ROUTINE(trunk_lan2virt_n_lan2pc);
SHELL_ROUTINE(vlan_cmd);
SHELL_ROUTINE(test_vlanon);
SHELL_ROUTINE(test_vlanoff);

}  // namespace orv
