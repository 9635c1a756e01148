// The task "IpCflt", and the gratuitous ARP that it sends.
#include "pform/application/core/ip_conflict.h"

#include <array>
#include <utility>

#include "base/bytes.h"
#include "pform/application/core/router.h"
#include "pform/application/network/raw_frame.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kAnnouncements = 4;
constexpr int kPauseMilliseconds = 5000;

base::MacAddress conflictMacAddress;
int ip_check_try_count = 0;
/// `none` while there is no conflict.
port::TaskId conflict_task = port::TaskId::none;

void sendArpToConflictTerminal() {
  constexpr std::uint16_t kEtherTypeArp = 0x0806;
  constexpr std::uint16_t kEtherTypeIpv4 = 0x0800;
  constexpr std::uint16_t kHardwareEthernet = 1;
  constexpr std::uint16_t kRequest = 1;
  const base::MacAddress mac = hwu_get_mac_address();
  const base::Ipv4Address address = hwu_get_ip_address().value_or(base::Ipv4Address());

  std::array<std::uint8_t, 60> frame{};
  base::ByteWriter writer(frame);
  writer.bytes(base::MacAddress::broadcast().bytes).bytes(mac.bytes).be16(kEtherTypeArp);
  writer.be16(kHardwareEthernet).be16(kEtherTypeIpv4).u8(6).u8(4).be16(kRequest);
  writer.bytes(mac.bytes).be32(address.value);
  writer.bytes(base::MacAddress().bytes).be32(address.value);
  send_data(frame);
}

void close_ip_conflict_task() {
  const port::PreemptionLock lock;
  const port::TaskId task = std::exchange(conflict_task, port::TaskId::none);
  if (task == port::TaskId::none) return;
  cm_send_to_network_message(NETWORK_EVENT_CONFLICT_RELEASE);
  port::printf("### IP CONFLICT RELEASE\n");
  port::taskDelete(task);
}

void ip_conflict_task() {
  for (;;) {
    port::taskDelay(port::ms_to_ticks(kPauseMilliseconds));
    if (ip_check_try_count >= kAnnouncements) return close_ip_conflict_task();
    ++ip_check_try_count;
    sendArpToConflictTerminal();
  }
}

int ip_conflict_task_init() {
  conflict_task = port::taskSpawn("IpCflt", 220, 8000, ip_conflict_task);
  if (conflict_task != port::TaskId::none) return 0;
  port::logMsg("[%s]Can not create ip_conflict_task.\n", __func__);
  return -1;
}

}  // namespace

int save_conflict_macaddress(std::string_view mac_text) {
  const port::PreemptionLock lock;
  conflictMacAddress = base::MacAddress::parse(mac_text).value_or(base::MacAddress());
  for (int index = 0; const std::uint8_t byte : conflictMacAddress.bytes) {
    port::printf("conflictMacAddress[%d] = 0x%02x\n", index++, byte);
  }
  ip_check_try_count = 0;
  return get_conflict_flag() ? 1 : ip_conflict_task_init();
}

base::MacAddress get_conflict_macaddress() {
  return conflictMacAddress;
}

bool get_conflict_flag() {
  return conflict_task != port::TaskId::none;
}

void clean_conflict_flag() {
  close_ip_conflict_task();
}

SHELL_ROUTINE(get_conflict_flag);
SHELL_ROUTINE(clean_conflict_flag);

}  // namespace orv
