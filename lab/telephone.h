// A telephone in the lab: its process, and the hands, eyes and cables on it.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/address.h"
#include "lab/agenda.h"
#include "lab/beat.h"
#include "lab/lan.h"

namespace lab {

class Lab;
class Process;
class Remote;
struct Event;

using Settings = std::map<std::string, std::string>;

struct TelephoneSetup {
  /// "orv7750k" or "orv7730m", found beside the running program; or a path.
  std::string image = "orv7750k";
  /// Written before the first start. Unless it is here, or `flash` is given, the lab adds an HWA_0
  /// and HWA_1 of the telephone's own to each telephone after the first.
  Settings settings;
  /// "diagnose", "setup" or "linktest".
  std::string hold;
  /// By default a new file, which goes when the lab does.
  std::filesystem::path flash;
  std::filesystem::path mic;
  std::filesystem::path earpiece;
  bool login = false;
  bool lan_cable_in = true;
  /// More for the command line, such as {"--lan", "tap:tap0"}.
  std::vector<std::string> arguments;
  /// What stands before the command, such as {"ip", "netns", "exec", "desk"}. It must exec.
  std::vector<std::string> launcher;
  /// What errors call it, and its files in the lab's folder; "telephone1" and so on when empty.
  std::string name;
};

/// The lines of the display: UTF-8, right-trimmed.
using Screen = std::vector<std::string>;

template <class T>
struct Stamped {
  Time at;
  T value;

  bool operator==(const Stamped&) const = default;
};

/// All that a telephone has shown, in the lab's time. A test may clear any of it.
struct History {
  std::string console;
  std::vector<Stamped<Screen>> screens;
  /// The colours of each lamp that has ever changed.
  std::map<std::string, std::vector<Stamped<int>>, std::less<>> lamps;
  /// "chip", "watchdog" or "power".
  std::vector<Stamped<std::string>> resets;
};

enum class Port { lan, pc };

/// Made by its `Lab`. A request that the telephone refuses, and a telephone that has
/// died, throw `std::runtime_error`. Only those calls that say so let time pass.
class Telephone {
 public:
  ~Telephone();
  Telephone(const Telephone&) = delete;
  Telephone& operator=(const Telephone&) = delete;

  /// Keys are named by their caps: "5", "VOL+", "F01".
  void key_down(std::string_view name);
  void key_up(std::string_view name);
  void set_hook(bool lifted);

  /// Runs the lab while the key is held, and for 100 ms after.
  void press(std::string_view name, Time held = Time(100));
  /// Presses the key of each character.
  void dial(std::string_view digits);
  /// These two run the lab for 300 ms, by when the hook has settled.
  void lift();
  void hang_up();

  [[nodiscard]] const Screen& lcd() const { return lcd_; }
  /// Whether a line of the display holds the text.
  [[nodiscard]] bool shows(std::string_view text) const;
  /// Whether a screen in the history does.
  [[nodiscard]] bool has_shown(std::string_view text) const;
  /// 0 off, 1, 2, or 3 for both colours.
  [[nodiscard]] int lamp(std::string_view name) const;
  [[nodiscard]] History& history() { return history_; }
  [[nodiscard]] const History& history() const { return history_; }

  [[nodiscard]] const std::string& console() const { return history_.console; }
  [[nodiscard]] bool has_printed(std::string_view text) const;
  /// Types on the console, adding nothing.
  void type(std::string_view text);
  /// Types a line and runs the lab until the next "-> ", or "MXP>", or a reset. Returns what was
  /// printed between the two, with plain "\n" line ends. Waits for the first prompt after a start.
  std::string shell(std::string_view line, Time limit = Time(60'000));
  /// Asks the shell for a setting, so it runs the lab. Nothing when the setting is missing.
  std::optional<std::string> setting(std::string_view key);

  void set_link(Port port, bool up);
  /// The segment behind the PC port, for stations and hosts to plug into.
  [[nodiscard]] Lan& pc() { return pc_; }
  /// A frame arrives at a port, without crossing a LAN.
  void inject(Port port, base::Bytes frame);

  void power_cycle(std::string_view hold = {});
  /// "flash-stuck", "dsp-hang" or "dsp-dead".
  void fault(std::string_view kind);
  void cut_power_after(unsigned flash_operations);
  /// The flash word at `offset` takes its programs but loses them when the chip next works
  /// elsewhere, until the next reset.
  void wear_flash(std::uint32_t offset);

  /// Ends the process, which completes its files. The history stays.
  void switch_off();
  [[nodiscard]] bool is_on() const { return remote_ != nullptr; }
  /// What the process wrote to its standard error, and how it ended if that was badly.
  [[nodiscard]] std::string complaints() const;

  [[nodiscard]] const std::filesystem::path& flash_file() const { return flash_; }
  [[nodiscard]] int process_id() const;

 private:
  friend class Lab;

  Telephone(Lab& lab, std::string name, std::size_t index);
  void start(const TelephoneSetup& setup, std::size_t index);
  void connect(const std::filesystem::path& socket,
               const std::function<void(const std::string&)>& on_wait = {});
  /// Turns the loss of the process into an error that says what became of it.
  void guarded(const std::function<void()>& exchange);
  void request(const std::string& line);
  void note(Event& event);
  void carry_in(Port port, base::Bytes frame);
  /// Tells the lab what may come of a frame that arrives.
  void heed(base::Bytes frame);
  void carry_out();

  struct Leaving {
    Time at;
    Port port;
    Frame frame;
  };

  Lab& lab_;
  std::string name_;
  std::filesystem::path flash_;
  std::filesystem::path errors_;
  std::string ending_;
  Screen lcd_ = Screen(2);
  std::map<std::string, int, std::less<>> lamps_;
  History history_;
  bool prompted_ = false;
  /// Frames that it has sent at times which the lab has yet to reach.
  std::deque<Leaving> leaving_;
  std::optional<Time> last_sent_;
  Timer leaving_timer_;
  Beat voice_;
  Lan pc_;
  Plug lan_plug_;
  Plug pc_plug_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Remote> remote_;
};

}  // namespace lab
