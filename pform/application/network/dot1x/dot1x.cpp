// The supplicant's task, its one-second timer, and its place on the WAN device.
#include "pform/application/network/dot1x/dot1x.h"

#include <utility>

#include "pform/application/network/dot1x/supplicant.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/ethernet/drivers.h"
#include "pform/bsp/own_address.h"
#include "port/bus.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/sync.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kPriority = 100;
constexpr std::size_t kStackSize = 10000;
constexpr std::size_t kQueueLength = 20;
constexpr int kPostWaitMs = 500;
constexpr port::Ticks kSettleTicks = 5;

/// A message is a received frame, or this, which is too short for one: a timer has run out.
constexpr std::array<std::byte, 1> kEvent{};

std::optional<Supplicant> pSuppPrj;
port::EndDevice* device = nullptr;
base::MacAddress own_address;
port::MsgQId queue = port::MsgQId::none;
port::WatchdogId watchdog = port::WatchdogId::none;
port::TaskId task = port::TaskId::none;
/// An expiry that found the queue full is posted again a second later.
bool event_owed = false;

bool dot1xSuppKeySet(std::size_t size);

bool is_nat_type() {
  return ORV77XX_get_network_type() == NETWORK_TYPE_NAT;
}

struct DeviceName {
  const char* name;
  int unit;
};

DeviceName wan_device() {
  return is_nat_type() ? DeviceName{"cpmac", kLanMacUnit} : DeviceName{"esw", kSwitchUnit};
}

bool dot1xEapolSend_app(EapolType type, base::Bytes body) {
  port::printf("Inside Send_app\n");
  std::array<std::uint8_t, kEapolOverhead + kEapOverhead + Supplicant::Logon::capacity()> frame{};
  base::ByteWriter out(frame);
  write_eapol(out, {own_address, type, body});
  const auto send = is_nat_type() ? cpmac_p_END_send : eSwitch_p_END_send;
  const bool sent = out.ok() && send(device, out.written()) == port::OK;
  port::printf("%s\n", sent ? "Sending O.K." : "ERROR");
  return sent;
}

/// The supplicant's side of the device: it copies a frame into the task's queue.
void post_to_supplicant(base::Bytes frame) {
  if (port::msgQSend(queue, std::as_bytes(frame), port::ms_to_ticks(kPostWaitMs)) != port::OK) {
    port::logMsg("dot1xSuppEapolRcv: msgQSend for supp %08x failed\n", static_cast<unsigned>(task));
  }
}

/// The supplicant's receive routine, while one is bound to the device. The layer stays on the
/// device when the supplicant stops.
void (*bound_receive)(base::Bytes frame) = nullptr;

void dot1xEapolENDRcvRtn_app(port::EndDevice* /*device*/, base::Bytes frame) {
  if (bound_receive == nullptr) {
    const auto [name, unit] = wan_device();
    port::logMsg("(dot1xEapolRcvRtn) - No protocol bound [%s-%d] \n", name, unit);
    return;
  }
  if (read_eapol(frame)) bound_receive(frame);
}

/// Asks the task for a state update. Only the timer does, at interrupt level, so it never waits.
/// Returns false when the queue is full.
bool dot1xSuppEventNotify_app() {
  if (port::msgQSend(queue, kEvent, port::NO_WAIT) == port::OK) return true;
  port::logMsg("dot1xSuppEventNotify: msgQSend for supp %08x failed\n",
               static_cast<unsigned>(task));
  return false;
}

void dot1xSuppTimerUpdate_app(std::uintptr_t /*unused*/) {
  if (pSuppPrj->count_second() || event_owed) event_owed = !dot1xSuppEventNotify_app();
  port::wdStart(watchdog, port::sysClkRateGet(), dot1xSuppTimerUpdate_app);
}

void dot1xSuppTaskLoop_app() {
  port::wdStart(watchdog, port::sysClkRateGet(), dot1xSuppTimerUpdate_app);
  pSuppPrj->dot1xSuppStateUpdate_app();
  std::array<std::uint8_t, port::kMaxFrameSize> message{};
  for (;;) {
    const int size =
        port::msgQReceive(queue, std::as_writable_bytes(std::span(message)), port::WAIT_FOREVER);
    if (size == port::ERROR) break;
    if (std::cmp_equal(size, kEvent.size())) {
      pSuppPrj->dot1xSuppStateUpdate_app();
    } else {
      pSuppPrj->dot1xSuppEapolRcv_app(base::Bytes(message).first(static_cast<std::size_t>(size)));
    }
  }
  port::logMsg("dot1xSuppTaskLoop: msgQReceive failed for pSupp = %08x\n",
               static_cast<unsigned>(task));
}

bool dot1xEapolAttach_app(int unit, const char* name) {
  if (device != nullptr) {
    port::logMsg("dot1xEapolAttach-EAPOL is already attached,%s-%d\n", name, unit);
    return false;
  }
  port::EndDevice* const found = port::endFindByName(name, unit);
  if (found == nullptr) {
    port::logMsg("(dot1xEapolAttach) - Unknown device %s (unit %d). \n", name, unit);
    return false;
  }
  if (port::muxBind(found, kEapolEtherType, dot1xEapolENDRcvRtn_app) != port::OK) {
    port::logMsg("(dot1xEapolAttach) - EAPOL could not bind to the MUX[%s-%d]\n", name, unit);
    return false;
  }
  device = found;
  own_address = hwu_get_mac_address();
  port::printf("%s%d\n", name, unit);
  return true;
}

void dot1xSuppStop_app() {
  port::taskDelete(std::exchange(task, port::TaskId::none));
  port::wdDelete(std::exchange(watchdog, port::WatchdogId::none));
  pSuppPrj->log_off();
  bound_receive = nullptr;
  port::msgQDelete(std::exchange(queue, port::MsgQId::none));
  pSuppPrj.reset();
}

void dot1xSuppInit_app(std::string_view identity, std::string_view password) {
  pSuppPrj.emplace(identity, password, dot1xEapolSend_app, dot1xSuppKeySet);
  watchdog = port::wdCreate();
  queue = port::msgQCreate(kQueueLength, port::kMaxFrameSize);
  if (watchdog != port::WatchdogId::none && queue != port::MsgQId::none) {
    bound_receive = post_to_supplicant;
    task = port::taskSpawn("tDot1xSupp", kPriority, kStackSize, dot1xSuppTaskLoop_app);
    pSuppPrj->set_log_id(static_cast<unsigned>(task));
  }
  if (task == port::TaskId::none) dot1xSuppStop_app();
}

void usrDot1xSuppStop() {
  if (pSuppPrj) dot1xSuppStop_app();
}

void usrDot1xSuppStart() {
  if (pSuppPrj) pSuppPrj->send_start();
}

void dot1xSuppShow() {
  if (pSuppPrj) pSuppPrj->show();
}

enum class EapolQuery { address = 1, name, unit, bound };

/// Answers from what the layer knows of its device. The MUX takes no commands of its own, so any
/// other has no answer.
std::optional<base::FixedText<17>> dot1xEapolIoctl_app(EapolQuery query) {
  using Answer = base::FixedText<17>;
  if (device == nullptr) return std::nullopt;
  switch (query) {
    case EapolQuery::address:
      return Answer(own_address.text().view());
    case EapolQuery::name:
      return Answer(wan_device().name);
    case EapolQuery::unit:
      return Answer::format("%d", wan_device().unit);
    case EapolQuery::bound:
      return Answer(pSuppPrj ? "1" : "0");
  }
  return std::nullopt;
}

/// The WEP key ioctls go past the layer to the MUX, which takes no command, so each key is refused
/// at its first step: its size.
bool dot1xSuppKeySet(std::size_t size) {
  constexpr std::size_t kShortKey = 5;
  constexpr std::size_t kLongKey = 13;
  const auto [name, unit] = wan_device();
  if (size == kShortKey) {
    port::logMsg("dot1xSuppKeySet: Failed to set %s%d 40/64-bit WEP\n", name, unit);
  } else if (size == kLongKey) {
    port::logMsg("dot1xSuppKeySet: Failed to set %s%d 104/128-bit WEP\n", name, unit);
  } else {
    port::logMsg("dot1xSuppKeySet: Invalid WEP key length of %d bits\n",
                 static_cast<int>(size * 8));
  }
  return false;
}

/// Prints a frame that lies in memory.
void dot1xEapolPacketPrint_app(port::Address frame, std::size_t size) {
  size = std::min<std::size_t>(size, port::kMaxFrameSize);
  port::printf("dot1xEapolPacketPrint-Packet Len : %d \n", static_cast<int>(size));
  port::printf("dot1xEapolPacketPrint-Packet : ");
  for (port::Address offset = 0; offset < size; ++offset) {
    port::printf("0x%x ", port::read8(frame + offset));
  }
  port::printf("\n");
}

}  // namespace

int usrDot1xSuppInit(std::string_view identity, std::string_view password) {
  port::printf("Hello\nHello\n");
  port::taskDelay(kSettleTicks);
  if (std::max(identity.size(), password.size()) > Supplicant::Logon::capacity()) {
    port::printf("dot1xSuppLogonSet() Failed..\n");
    return port::ERROR;
  }
  const auto [name, unit] = wan_device();
  if (!dot1xEapolAttach_app(unit, name)) {
    port::printf("dot1xEapolAttach_app() Failed..\n");
    return port::ERROR;
  }
  dot1xSuppInit_app(identity, password);
  return port::OK;
}

SHELL_ROUTINE(usrDot1xSuppInit);
SHELL_ROUTINE(usrDot1xSuppStop);
SHELL_ROUTINE(usrDot1xSuppStart);
SHELL_ROUTINE_AS(usrDot1xSuppShow, dot1xSuppShow);
SHELL_ROUTINE(dot1xSuppShow);
SHELL_ROUTINE(dot1xEapolIoctl_app);
SHELL_ROUTINE(dot1xEapolPacketPrint_app);

}  // namespace orv
