// The telephone's side of the control socket: it serves requests and reports events.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/program/control_socket.h"
#include "host/program/device.h"
#include "host/program/protocol.h"

namespace host {

class Control final : public Events {
 public:
  Control(const Options& options, const Devices& devices);

  /// Carries out the requests that have arrived, first finishing one that a reset cut short.
  void serve();
  /// Says whether everything has gone to the client.
  bool flush() { return socket_.flush(); }
  /// The client asked to quit, or has left a telephone that cannot move without it.
  [[nodiscard]] bool is_finished() const { return finished_; }
  /// The boot key of the power request that is being served.
  [[nodiscard]] BootKey held_key() const { return held_key_; }

  void before_reset();

  void console(std::string_view text) override;
  void frame(EthernetPort port, base::Bytes frame) override;
  void lcd(std::span<const std::string> lines) override;
  void lamp(std::string_view name, int colour) override;
  void reset(ResetCause cause) override;

 private:
  /// A request that has yet to be answered. Only a run ends later than it began.
  struct Service {
    Time end;
    bool until_event = false;
    bool peek = false;
  };

  void serve_line(const std::string& line);
  void finish_service();
  void carry_out(const protocol::Run& run);
  void carry_out(const protocol::Key& key);
  void carry_out(const protocol::Hook& hook);
  void carry_out(const protocol::Link& link);
  void carry_out(const protocol::Frame& frame);
  void carry_out(const protocol::Console& console);
  void carry_out(const protocol::Power& power);
  void carry_out(const Fault& fault);
  void carry_out(const protocol::Quit& quit);
  template <class... Parameters, class... Arguments>
  bool offer(bool (Device::*handler)(Parameters...), const Arguments&... arguments);

  void report(const std::string& event);
  void end_run_soon();
  void greet();

  ClockKind clock_;
  const Devices& devices_;
  ControlSocket socket_;
  std::optional<Service> service_;
  bool finished_ = false;
  BootKey held_key_ = BootKey::none;
  // What a client that comes late is told first.
  std::string unheard_;
  std::vector<std::string> lcd_;
  std::map<std::string, int, std::less<>> lamps_;
};

}  // namespace host
