// Starts the SNMP agent, and tells it the communities.
#include "pform/application/network/snmp/snmp.h"
#include "pform/bsp/env/secrets.h"
#include "port/shell.h"
#include "port/snmp.h"

namespace orv {
namespace {

using port::SnmpAccess;

/// An empty name leaves that access closed.
void set_community_name(std::string_view read_only, std::string_view read_write) {
  port::communityStringRegister(read_only, SnmpAccess::read_only);
  port::communityStringRegister(read_write, SnmpAccess::read_write);
}

int del_community_name(SnmpAccess access, std::string_view name) {
  constexpr int kUnknownAccess = 2;
  if (access != SnmpAccess::read_only && access != SnmpAccess::read_write) return kUnknownAccess;
  return port::communityStringDeregister(name, access);
}

}  // namespace

int usrSnmpCfgInit() {
  if (port::initSnmpd() != port::OK || port::initStartSnmpd() != port::OK) return port::ERROR;
  return ORV7700_mib_attach();
}

void init_community_name() {
  set_community_name(env_secret(Secret::SNMP_RO_COMMUNITY), env_secret(Secret::SNMP_RW_COMMUNITY));
}

SHELL_ROUTINE(init_community_name);
SHELL_ROUTINE(set_community_name);
SHELL_ROUTINE(del_community_name);

}  // namespace orv
