// Loads the Ethernet drivers, attaches the IP stack to them, and keeps their boot lines.
#include "pform/bsp/network_attach.h"

#include <algorithm>
#include <array>
#include <span>

#include "pform/bsp/board_facts.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/env/secrets.h"
#include "pform/bsp/ethernet/drivers.h"
#include "port/chip.h"
#include "port/console.h"
#include "port/network.h"
#include "port/task.h"

namespace orv {
namespace {

struct EndDeviceRow {
  int unit;
  const char* name;
  port::EndLoadRoutine load;
};

constexpr EndDeviceRow usrSwitchEndDevTbl[] = {{kSwitchUnit, "ESWITCH", eSwitch_END_load}};
constexpr EndDeviceRow usrNatEndDevTbl[] = {{kLanMacUnit, "CPMAC0", cpmacEndLoad},
                                            {kPcMacUnit, "CPMAC1", cpmacEndLoad}};

struct BootLineSource {
  const char* setting;
  const char* found_text;
  const char* missing_text;
  const char* built_in;
  /// The built-in line goes on with a login for the boot host.
  bool with_login;
};

constexpr BootLineSource kLanMacLine{
    "BLINE_MAC0", "[BOOTMSG] CPMAC0 Bootline found\n", "CPMAC0 Bootline is NULL\n",
    "cpmac(0,0)host:file h=192.168.1.2 e=192.168.1.3:FFFFFF00 g=192.168.1.1", true};
constexpr BootLineSource kPcMacLine{"BLINE_MAC1", "[BOOTMSG] CPMAC1 Bootline found\n",
                                    "CPMAC1 Bootline is NULL\n",
                                    "cpmac(1,0)host:file e=192.168.100.1:FFFFFF00", false};
constexpr BootLineSource kSwitchLine{
    "BLINE_ESWITCH", "[BOOTMSG] ESWITCH Bootline found\n", "ESWITCH Bootline NULL\n",
    "esw(3,0)host:file h=192.168.1.2 e=192.168.1.3:FFFFFE00 g=192.168.1.1", false};
constexpr BootLineSource kVariant13SwitchLine{
    "BLINE_MAC3", "[BOOTMSG] CPMAC3 Bootline found\n", "CPMAC3 Bootline is NULL\n",
    "cpmac(3,0)host:file h=192.168.1.2 e=192.168.1.3:FFFFFF00", true};

using InterfaceName = base::FixedText<47>;

/// In the order of attaching; an unused one names no device.
std::array<port::BootParams, 5> p_bootline;

InterfaceName interface_of(const port::BootParams& params) {
  return InterfaceName::format("%s%d", params.device.c_str(), params.unit);
}

port::BootParams* saved_line(std::string_view interface) {
  auto* const found = std::ranges::find_if(p_bootline, [&](const port::BootParams& params) {
    return !params.device.empty() && interface_of(params) == interface;
  });
  return found == p_bootline.end() ? nullptr : &*found;
}

void sys_save_params(const port::BootParams& params) {
  auto* const unused = std::ranges::find_if(
      p_bootline, [](const port::BootParams& saved) { return saved.device.empty(); });
  if (unused != p_bootline.end()) *unused = params;
}

void load_drivers(std::span<const EndDeviceRow> table) {
  for (int entry = 0; const EndDeviceRow& row : table) {
    port::printf("%s\n", row.name);
    port::EndDevice* const device = port::muxDevLoad(row.unit, row.load);
    if (device == nullptr) {
      port::printf("muxDevLoad failed for device entry %d!\n", entry);
    } else if (port::muxDevStart(device) != port::OK) {
      port::printf("muxDevStart failed for device entry %d!\n", entry);
    }
    ++entry;
  }
}

/// A mask of 0 leaves the interface that of the address's class.
bool bring_up(const InterfaceName& interface, const port::BootParams::Field& address_text,
              base::Ipv4Address mask) {
  const auto command = port::BootLine::format("%s inet add %s netmask 0x%x", interface.c_str(),
                                              address_text.c_str(), mask.value);
  port::printf("bring %s up.\n", command.c_str());
  const auto address = base::Ipv4Address::parse(address_text);
  if (address && (mask.is_any() || port::ifMaskSet(interface, mask) == port::OK) &&
      port::ifAddrSet(interface, *address) == port::OK) {
    return true;
  }
  port::printf("Failed to bring %s up.\n", command.c_str());
  return false;
}

/// Attaches the interface that a boot line names, and saves the line.
int sysNetInit(const port::BootParams& params) {
  const InterfaceName interface = interface_of(params);
  if (port::endFindByName(params.device, params.unit) == nullptr) {
    port::printf("Interface %s Not Found. Could not attach to IP stack.\n", interface.c_str());
    return port::ERROR;
  }
  port::printf("[BOOTMSG] Found %s interface. Attaching IP stack to it.\n", interface.c_str());
  if (port::ipAttach(params.device, params.unit) != port::OK) {
    port::printf("Failed to attach to device %s", params.device.c_str());
    return port::ERROR;
  }

  std::string_view mask_text = params.address;
  const port::BootParams::Field address = base::take_field(mask_text, ':');
  const base::Ipv4Address mask(base::leading_number<std::uint32_t>(mask_text, 16));
  port::printf("[BOOTMSG] Setting IP address %s for %s interface.\n", address.c_str(),
               interface.c_str());
  const EnvValue mode = env_text("NETWORK_MODE");
  if (mode == "STATIC" && !bring_up(interface, address, mask)) return port::ERROR;

  port::printf("[BOOTMSG] Attached TCP/IP interface to %s unit %d\n", params.device.c_str(),
               params.unit);
  const auto gateway = base::Ipv4Address::parse(params.gateway);
  if (gateway && mode != "DHCP") port::routeAdd(port::kDefaultRoute, *gateway);
  sys_save_params(params);
  return port::OK;
}

int attach(const BootLineSource& source) {
  const auto stored = env_initialized == 1 ? sys_getenv(source.setting) : std::nullopt;
  port::console_write(stored ? source.found_text : source.missing_text);
  auto params = port::bootStringToStruct(stored.value_or(source.built_in));
  if (!params) return port::ERROR;
  if (!stored && source.with_login) add_boot_host_login(*params);
  return sysNetInit(*params);
}

void attach_switch() {
  const bool variant_13 = port::tnetv1050_chip_variant() == 13;
  if (attach(variant_13 ? kVariant13SwitchLine : kSwitchLine) == port::OK) return;
  if (!variant_13) {
    port::printf("[BOOTMSG] sysNetInit() Error !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n\n\n\n\n\n\n");
  }
  sys_unsetenv("BOOTCFG");
  port::sysToMonitor();
}

}  // namespace

void add_boot_host_login(port::BootParams& params) {
  params.user = "boot";
  params.password = env_secret(Secret::BOOTLINE_PASS).view();
  params.target_name = "orv7700";
}

void usrNetInit2() {
  if (ORV77XX_get_network_type() == NETWORK_TYPE_NAT) {
    load_drivers(usrNatEndDevTbl);
  } else {
    load_drivers(usrSwitchEndDevTbl);
  }
  if (ORV_TNETV1050_CPMAC0) attach(kLanMacLine);
  if (ORV_TNETV1050_CPMAC1) attach(kPcMacLine);
  if (ORV_TNETV1050_ESWITCH) attach_switch();
}

std::optional<port::BootParams> QxabootStringToSturct(std::string_view interface) {
  const port::PreemptionLock lock;
  const port::BootParams* const line = saved_line(interface);
  return line != nullptr ? std::optional(*line) : std::nullopt;
}

int QxabootSturctToString(std::string_view interface, const port::BootParams& params) {
  const port::PreemptionLock lock;
  port::BootParams* const line = saved_line(interface);
  if (line == nullptr) return 0;
  *line = params;
  return 1;
}

}  // namespace orv
