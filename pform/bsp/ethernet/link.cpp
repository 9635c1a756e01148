// The state of the two Ethernet links, and the tools of the link-test menu.
#include "pform/bsp/ethernet/link.h"

#include <array>

#include "pform/bsp/board_facts.h"
#include "pform/bsp/ethernet/drivers.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

// The PC port has the same bits as the LAN port, one byte higher.
constexpr std::uint32_t kFast = 0x40;
constexpr std::uint32_t kFullDuplex = 0x20;
constexpr unsigned kPcPortShift = 8;

/// For the modes 1 to 5 of `phy_test`.
constexpr std::array kModeFlags{port::kCpmac10Half, port::kCpmac10Full, port::kCpmac100Half,
                                port::kCpmac100Full, port::kCpmacNegotiate};

constexpr port::Ticks kTestFrameInterval = 2;
constexpr auto kTestFrame = [] {
  std::array<std::uint8_t, 1024> frame{};
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i);
  return frame;
}();

std::uint32_t DrvPhyStatus = 0;
std::uint32_t CpmacLinkStatus = 0;

void log_switch_port(const char* name, std::uint32_t status) {
  if ((status & kLanLinkUp) == 0) return port::logMsg("%s Link DOWN ", name);
  port::logMsg("%s Link UP %s%s", name, (status & kFast) != 0 ? "with 100 Mbps " : "with 10 Mbps ",
               (status & kFullDuplex) != 0 ? "FULL DUPLEX\n" : "HALF DUPLEX\n");
}

std::uint32_t esw_eimLinkConfigShow(int print) {
  if (print == 0) return DrvPhyStatus;
  log_switch_port("Port 1(LAN)", DrvPhyStatus);
  log_switch_port("Port 2(PC)", DrvPhyStatus >> kPcPortShift);
  return 1;
}

std::uint32_t cpmacLinkShow(int print) {
  const bool lan = port::cpmacLinkUp(getEndObj(kLanMacUnit));
  const bool pc = port::cpmacLinkUp(getEndObj(kPcMacUnit));
  CpmacLinkStatus = (lan ? kLanLinkUp : 0) | (pc ? kPcLinkUp : 0);
  if (print != 0) {
    port::logMsg(lan ? "CPMAC 0 Link up\n" : "CPMAC 0 Link down\n");
    port::logMsg(pc ? "CPMAC 1 Link up\n" : "CPMAC 1 Link down\n");
  }
  return CpmacLinkStatus;
}

int showCpmacConfig(int unit) {
  return port::cpmacShow(getEndObj(unit));
}

int cpmacPrivFlagChange(int unit, std::uint32_t flags, bool set) {
  port::EndDevice* const device = getEndObj(unit);
  if (device == nullptr) {
    port::printf("The specified cpmac instance does not exist or is incorrect.\n");
    return port::ERROR;
  }
  return port::cpmacPrivateFlags(device, set ? flags : flags | port::kCpmacClearFlags);
}

/// Says so when it is not.
bool link_test_is_possible() {
  if (ORV77XX_get_network_type() == NETWORK_TYPE_NAT) return true;
  port::printf("now network mode is SWITCH.. Not need phy test\n");
  return false;
}

}  // namespace

std::uint32_t eimLinkConfigShow(int print) {
  return ORV77XX_get_network_type() == NETWORK_TYPE_NAT ? cpmacLinkShow(print)
                                                        : esw_eimLinkConfigShow(print);
}

void store_phy_status(std::uint32_t status) {
  DrvPhyStatus = status;
}

int phy_test(int mode) {
  if (!link_test_is_possible()) return 0;
  if (mode < 1 || mode > std::ssize(kModeFlags)) {
    port::printf("Setting Again\n1(10_Half), 2(10_Full), 3(100_Half), 4(100_Full)\n");
    return -1;
  }
  const std::uint32_t flag = kModeFlags[static_cast<std::size_t>(mode - 1)];
  const bool changed = cpmacPrivFlagChange(kLanMacUnit, flag, true) == port::OK;
  port::printf(changed ? "Change Success.\n" : "Change Fail.\n");
  return 0;
}

void phy_send(std::uint32_t seconds) {
  if (!link_test_is_possible()) return;
  for (std::int64_t ticks_left = std::int64_t{seconds} * port::sysClkRateGet(); ticks_left > 0;
       ticks_left -= kTestFrameInterval) {
    cpmac_p_END_send(getEndObj(kLanMacUnit), kTestFrame);
    port::taskDelay(kTestFrameInterval);
  }
}

SHELL_ROUTINE(eimLinkConfigShow);
SHELL_ROUTINE(esw_eimLinkConfigShow);
SHELL_ROUTINE(cpmacLinkShow);
SHELL_ROUTINE(showCpmacConfig);
SHELL_ROUTINE(cpmacPrivFlagChange);
SHELL_ROUTINE(phy_test);
SHELL_ROUTINE(phy_send);

}  // namespace orv
