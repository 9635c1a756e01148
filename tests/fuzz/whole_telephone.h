// A target that is a whole telephone, running in this process on a LAN of the lab's.
#pragma once

#include <functional>
#include <string>

#include "host/board/nor_flash.h"
#include "host/program/device.h"
#include "lab/call_server/call_server.h"
#include "lab/telephone.h"
#include "tests/fuzz/target.h"

namespace tests::fuzz {

using namespace std::chrono_literals;

/// Memory that a forked copy of the process writes and the process reads. It is never freed.
base::MutableBytes shared_memory(std::size_t size);

/// Inputs are fed to forked copies of the telephone as the constructor left it, so an input may
/// reboot it or change its flash. A replay gives each input a copy of its own.
///
/// Besides a crash, a bus error and a bite of the watchdog are faults.
class WholeTelephone : public Target, host::Events {
 public:
  bool try_input(base::Bytes input) final;

 protected:
  static constexpr base::Ipv4Address kPhone{192, 168, 100, 21};
  static constexpr base::Ipv4Address kServer{192, 168, 100, 2};
  static constexpr base::MacAddress kPhoneMac{{2, 0, 0, 0, 0, 0x21}};

  explicit WholeTelephone(lab::Dialect dialect = lab::Dialect::kp);

  virtual void feed(base::Bytes input) = 0;
  /// Asked after `feed`, or when the telephone reboots in it.
  [[nodiscard]] virtual bool understood() = 0;
  /// Whether the fuzzer may give this copy its next input too, which is much faster than a new one.
  [[nodiscard]] virtual bool can_go_on() { return false; }

  /// Extension 201 of the server, at `kPhone`, unless the settings say otherwise.
  void power_on(lab::Settings settings = {});
  void start_registered(lab::Settings settings = {});

  void run(lab::Time duration);
  /// Says whether `done` came to hold within the limit.
  bool run_until(const std::function<bool()>& done, lab::Time limit);
  /// Runs the telephone until a task has been through `body`.
  void run_in_task(const std::function<void()>& body);
  /// Runs the telephone until its shell has carried the line out.
  void shell(const std::string& line);
  /// Runs the body in a copy of the process, as it is, and waits for the copy to end. What the
  /// copy is to hand back goes in `shared_memory`.
  void run_in_copy(const std::function<void()>& body);

  std::vector<std::uint8_t> flash;
  /// Since the input began.
  std::string printed;
  std::string shown;

  lab::Agenda agenda;
  lab::Lan lan{agenda, 1};
  lab::Lan pc{agenda, 1};
  lab::IpHost server_host{lan, kServer};
  lab::CallServer server;

 private:
  void console(std::string_view text) override;
  void frame(host::EthernetPort port, base::Bytes frame) override;
  void lcd(std::span<const std::string> lines) override;
  void reset(host::ResetCause cause) override;
  void make_copy();
  [[noreturn]] void serve_inputs();
  /// After the last answer the copy ends.
  void answer(bool is_last);

  host::NorFlash chip_{flash};
  host::Start start_;
  host::Devices devices_;
  lab::Plug lan_plug_;
  lab::Plug pc_plug_;
  int copy_ = 0;
  int channel_ = -1;
  /// Shared with the copies.
  base::MutableBytes coverage_;
};

}  // namespace tests::fuzz
