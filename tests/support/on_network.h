// Runs part of a test in a task of a processor that has its IP stack on the switch.
#pragma once

#include "port/ethernet.h"
#include "port/network.h"
#include "port/socket.h"
#include "tests/support/in_task.h"

namespace tests {

inline constexpr base::MacAddress kOwnMac{{0x02, 0, 0, 0, 0, 0x10}};
inline constexpr base::Ipv4Address kOwnAddress{192, 168, 100, 10};

/// Starts the IP stack on the switch, from a task of the processor. The interface is "esw3".
/// What is sent to `kOwnAddress` comes back, so one task can serve another.
inline void attach_to_network() {
  const auto load = [](port::EndInitText& text) {
    if (!text.empty()) return port::eswLoad(kOwnMac, {});
    text = "esw";
    return static_cast<port::EndDevice*>(nullptr);
  };
  ASSERT_EQ(port::netLibInit(), port::OK);
  ASSERT_EQ(port::muxDevStart(port::muxDevLoad(3, load)), port::OK);
  ASSERT_EQ(port::ipAttach("esw", 3), port::OK);
  ASSERT_EQ(port::ifAddrSet("esw3", kOwnAddress), port::OK);
}

/// Runs `body` in a task, on the network of `attach_to_network`.
inline void on_network(std::function<void()> body) {
  in_task([body = std::move(body)] {
    attach_to_network();
    if (testing::Test::HasFatalFailure()) return;
    body();
  });
}

/// Runs `body` at once in a more urgent task, until that waits. It must outlive the task.
inline port::TaskId beside(const std::function<void()>& body) {
  const auto entry = [](std::uintptr_t argument) {
    (*reinterpret_cast<const std::function<void()>*>(argument))();
  };
  return port::taskSpawn("beside", 90, 0x10000, entry, reinterpret_cast<std::uintptr_t>(&body));
}
port::TaskId beside(std::function<void()>&&) = delete;

}  // namespace tests
