// Feeding the client its frames and time-outs, and passing on what becomes of its link.
#include "host/net/ppp/connection.h"

#include <utility>

#include "host/net/drivers/end_device.h"
#include "host/net/net_task.h"
#include "host/net/stack/packet_path.h"
#include "port/network.h"

namespace host::ppp {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kInterfaceName = "ppp0";

/// A link that has lasted is dialled again at once. Each that does not doubles the pause.
class Pace {
 public:
  [[nodiscard]] Time next_dialling() const { return std::max(now(), not_before_); }
  void note_opening() { opened_ = std::min(opened_, now()); }

  void note_ending() {
    const bool lasted = std::exchange(opened_, kNever) <= now() - kLongestPause;
    pause_ = lasted ? Time::zero() : std::clamp(2 * pause_, kShortestPause, kLongestPause);
    not_before_ = now() + pause_;
  }

 private:
  static constexpr Time kShortestPause = 4s;
  static constexpr Time kLongestPause = 60s;

  Time opened_ = kNever;
  Time pause_{};
  Time not_before_{};
};

void time_out();

struct Connection {
  port::PppStackId stack{};
  port::EndDevice* device = nullptr;
  port::PppUpcalls upcalls;
  std::optional<Client> client;
  bool is_open = false;
  Pace pace;
  Alarm alarm{[] { net::post(time_out); }};
};

port::PppHooks hooks;

/// Never destroyed, like the task that serves it.
Connection& connection() {
  static auto* const only = new Connection;
  return *only;
}

void send_ipv4(base::Bytes packet) {
  if (auto& client = connection().client) client->send_ipv4(packet);
}

/// It stays when the link goes, as an Ethernet interface does when its cable is pulled. So sockets
/// outlive a redial that brings the same address back.
net::Interface& interface() {
  static net::Interface& only = net::attach_point_to_point(kInterfaceName, send_ipv4);
  return only;
}

void set_up_interface(const Link& link) {
  const net::StackLock lock;
  if (interface().peer != link.addresses.remote) port::ifRouteDelete(kInterfaceName);
  interface().peer = link.addresses.remote;
  interface().lwip.mtu = link.mtu;
  port::ifAddrSet(kInterfaceName, link.addresses.local);
}

void report_opening(const Link& link) {
  connection().pace.note_opening();
  set_up_interface(link);
  const auto& [local, remote, primary_dns, secondary_dns] = link.addresses;
  if (hooks.addresses != nullptr) hooks.addresses(kInterfaceName, local, remote);
  if (hooks.name_servers != nullptr && !(primary_dns.is_any() && secondary_dns.is_any())) {
    hooks.name_servers(primary_dns, secondary_dns);
  }
  connection().upcalls.opened(connection().stack);
}

void report_ending(Client::Ending ending) {
  Connection& ended = connection();
  const auto [stack, upcalls] = std::pair(ended.stack, ended.upcalls);
  port::muxUnbind(ended.device, kEtherTypeDiscovery);
  port::muxUnbind(ended.device, kEtherTypeSession);
  ended.pace.note_ending();
  ended.client.reset();
  if (ending == Client::Ending::login_refused) upcalls.failed(stack, port::PppFailure::login);
  if (ending == Client::Ending::link_failed) upcalls.failed(stack, port::PppFailure::link);
  upcalls.closed(stack);
}

/// After anything that may have moved the client on. The firmware's routines may wait, so they are
/// called from here, and never from inside the client.
void follow(const Client& client) {
  if (client.due() == kNever) {
    connection().alarm.cancel();
  } else {
    connection().alarm.set_at(std::max(client.due(), now()));
  }
  const auto link = client.link();
  const bool was_open = std::exchange(connection().is_open, link.has_value());
  if (link && !was_open) return report_opening(*link);
  if (const auto ending = client.ending()) report_ending(*ending);
}

void time_out() {
  auto& client = connection().client;
  if (!client) return;
  client->time_out(now());
  follow(*client);
}

void receive(port::EndDevice* /*device*/, base::Bytes bytes) {
  auto& client = connection().client;
  const auto frame = PppoeFrame::parse(bytes);
  if (!frame || !client) return;
  if (hooks.frame != nullptr) hooks.frame(frame->source, frame->session);
  if (const auto packet = client->receive(*frame, now())) {
    net::receive_packet(interface(), *packet);
  } else {
    follow(*client);
  }
}

}  // namespace

int open_connection(port::PppStackId stack, port::EndDevice* device, Settings settings,
                    const port::PppUpcalls& upcalls) {
  if (has_connection()) return net::fail(port::Errno::address_in_use);
  if (port::muxBind(device, kEtherTypeDiscovery, receive) != port::OK) return port::ERROR;
  if (port::muxBind(device, kEtherTypeSession, receive) != port::OK) {
    port::muxUnbind(device, kEtherTypeDiscovery);
    return port::ERROR;
  }
  Connection& opened = connection();
  opened.stack = stack;
  opened.device = device;
  opened.upcalls = upcalls;
  const auto transmit = [device](base::Bytes frame) { port::endSend(device, frame); };
  follow(opened.client.emplace(std::move(settings), device->address(), transmit,
                               opened.pace.next_dialling()));
  return port::OK;
}

int close_connection() {
  if (!has_connection()) return net::fail(port::Errno::not_connected);
  net::post([] {
    auto& client = connection().client;
    if (!client) return;
    client->close();
    follow(*client);
  });
  return port::OK;
}

bool has_connection() {
  return connection().client.has_value();
}

}  // namespace host::ppp

void port::pppHooksSet(const PppHooks& hooks) {
  host::ppp::hooks = hooks;
}
