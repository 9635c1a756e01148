// NAT's configuration text, and the port maps of the configuration record.
#include "pform/application/network/nat_setup.h"

#include "pform/application/dsp/channel/address_text.h"
#include "pform/bsp/config_record.h"
#include "port/console.h"
#include "port/nat.h"
#include "port/status.h"

namespace orv {
namespace {

constexpr std::uint16_t kFtpPort = 21;
/// The record has room for more.
constexpr std::size_t kPortMapsUsed = 10;

using ConfigurationText = base::FixedText<1023>;

constexpr const char* kTemplate =
    "[[ NAT Application = Section Start ]]\n"
    "NAT = enabled\n"
    "NAT Single Global Address = enabled\n"
    "NAT IP Port Enable = 0, enabled\n"
    "NAT IP Port Interface = 0, %s\n"
    "NAT IP Port Type = 0, global\n"
    "NAT IP Port Enable = 1, enabled\n"
    "NAT IP Port Interface = 1, cpmac1\n"
    "NAT IP Port Type = 1, local\n"
    "NAT Dynamic Global Address = enabled\n"
    "NAT Filter Non Corporate Addresses = enabled\n"
    "NAT Unknown Protocol Filter = disabled\n"
    "NAT Printf = disabled\n"
    "NAT Printf Initialization = disabled\n"
    "NAT Printf Debug = disabled\n"
    "NAT Printf Trace = enabled\n"
    "NAT Printf Data = disabled\n"
    "NAT Printf Error = disabled\n"
    "NAT Logging = disabled\n"
    "NAT Logging Initialization = disabled\n"
    "NAT Logging Trace = disabled\n"
    "NAT Logging Data = disabled\n"
    "NAT Static Entries Enabled = disabled\n"
    "NAT ICMP Default Address = %s\n";

ConfigurationText natModuleConfig(NetworkMode mode) {
  using Word = base::FixedText<31>;
  const bool over_ppp = mode == NETWORK_MODE_PPPD;
  const Word interface = over_ppp ? ppp_get_ifName() : "cpmac0";
  const Word address = over_ppp ? Word(ppp_get_localAddr()) : Word(app_get_ip_addr());
  return ConfigurationText::format(kTemplate, interface.c_str(), address.c_str());
}

void add_port_map(const NatPortMap& map,
                  int (*add)(std::string_view, std::uint16_t, std::uint16_t)) {
  const std::uint16_t number = base::parse_number<std::uint16_t>(map.port).value_or(0);
  if (IPisValid(map.address) != 0 && number != 0) add(map.address, number, number);
}

}  // namespace

int natModuleInit(NetworkMode mode) {
  const ConfigurationText nat_configuration_text = natModuleConfig(mode);
  if (port::natInit(nat_configuration_text) != port::OK) return -1;
  if (port::natFtpInit(kFtpPort) != port::OK) port::printf("NAT FTP ALG initialization failed!\n");
  port::natStaticXlatEnable(true);
  for (std::size_t index = 0; index < kPortMapsUsed; ++index) {
    add_port_map(gw_config_record.nat_tcp[index], port::natTcpStaticAdd);
    add_port_map(gw_config_record.nat_udp[index], port::natUdpStaticAdd);
  }
  return 0;
}

}  // namespace orv
