// The telephone's one SNMP agent, with its socket and its task, and the encoder of traps.
#include <array>

#include "host/net/snmp/agent.h"
#include "port/snmp.h"
#include "port/socket.h"
#include "port/task.h"

namespace port {
namespace {

constexpr std::uint16_t kAgentPort = 161;
/// Below every task of the application: a manager can wait, and a call cannot.
constexpr int kAgentPriority = 150;
constexpr std::size_t kAgentStack = 28 * 1024;

host::snmp::Agent agent;
SocketId agent_socket = SocketId::none;

void serve() {
  // The extra byte shows a datagram that was too long.
  std::array<std::uint8_t, host::snmp::kLargestMessage + 1> buffer{};
  for (;;) {
    base::Endpoint manager;
    const int length = recvfrom(agent_socket, buffer, &manager);
    if (length == ERROR) return;
    const host::snmp::Octets answer = agent.answer(std::span(buffer).first(length));
    if (!answer.empty()) sendto(agent_socket, answer, manager);
  }
}

}  // namespace

int initSnmpd() {
  const SocketId opened = socket(SocketType::udp);
  if (bind(opened, {.port = kAgentPort}) != OK) {
    close(opened);
    return ERROR;
  }
  agent_socket = opened;
  return OK;
}

int initStartSnmpd() {
  if (agent_socket == SocketId::none) return ERROR;
  return taskSpawn("tSnmpd", kAgentPriority, kAgentStack, serve) == TaskId::none ? ERROR : OK;
}

int Add_Node_From_Root(Oid root, std::span<const MibGroup> groups) {
  return agent.add_subtree(root, groups) ? OK : ERROR;
}

int communityStringRegister(std::string_view name, SnmpAccess access) {
  if (name.empty()) return ERROR;
  agent.add_community(name, access);
  return OK;
}

int communityStringDeregister(std::string_view name, SnmpAccess access) {
  return agent.remove_community(name, access) ? OK : ERROR;
}

std::size_t SNMP_Encode_Packet(const SnmpTrap& trap, base::MutableBytes buffer) {
  namespace snmp = host::snmp;
  const snmp::Name sysUpTime{1, 3, 6, 1, 2, 1, 1, 3, 0};
  const snmp::Name snmpTrapOID{1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
  const snmp::Octets identifier = snmp::encode_name(trap.identifier);
  if (identifier.empty()) return 0;

  base::ByteWriter writer(buffer);
  writer.bytes(snmp::encode({
      .community = std::string(trap.community),
      .type = snmp::PduType::trap,
      .request_id = trap.request_id,
      .bindings = {{sysUpTime, snmp::encode_time_ticks(trap.time_ticks)},
                   {snmpTrapOID, identifier}},
  }));
  return writer.size();
}

}  // namespace port
