// The lab: telephones, the LAN between them, and the clock that they all follow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "lab/agenda.h"
#include "lab/lan.h"
#include "lab/telephone.h"

namespace lab {

enum class Clock { manual, real };

struct LabSetup {
  Clock clock = Clock::manual;
  /// Decides the LAN's accidents and, on the manual clock, the telephones' random numbers.
  std::uint64_t seed = 1;
  /// On the manual clock, how far one telephone may run ahead of another. They keep within 1 ms
  /// while anything but steady voice passes between them or a hand is on one, and take longer
  /// steps, up to this, the longer all is quiet. The frame that ends a quiet spell may so come
  /// late; none comes early.
  Time slack{100};
  /// Their shortest step. A longer one makes a long run affordable, and its frames late.
  Time finest_step{1};
};

/// Servers, stations and timers must go before their lab does.
class Lab {
 public:
  explicit Lab(LabSetup setup = {});
  ~Lab();
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  /// Powers a telephone on now, with its LAN port on `lan()`. It lives as long as the lab.
  /// Throws `std::runtime_error`, with the program's message, when it does not start.
  Telephone& add_telephone(const TelephoneSetup& setup = {});
  /// Joins a telephone that was started by hand, on the real clock. It runs on when the lab goes.
  /// `name` is what errors call it. With `on_wait` it waits its turn for as long as the telephone
  /// serves another client, and tells `on_wait` why.
  Telephone& attach(const std::filesystem::path& socket, std::string name = {},
                    const std::function<void(const std::string&)>& on_wait = {});
  [[nodiscard]] const std::vector<std::unique_ptr<Telephone>>& telephones() const {
    return telephones_;
  }

  [[nodiscard]] Lan& lan() { return lan_; }
  [[nodiscard]] Agenda& agenda() { return agenda_; }
  [[nodiscard]] Time now() const { return agenda_.now(); }
  /// A folder for files that go when the lab does.
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path; }

  void run(Time duration);
  /// Runs until `done` holds, and says whether it did within `limit`. It is asked after whatever a
  /// telephone shows or sends, and at least every 100 ms; it must not run the lab itself.
  [[nodiscard]] bool run_until(const std::function<bool()>& done, Time limit);

  /// On the real clock, calls `on_readable` during a run whenever the descriptor has input. An
  /// empty function ends that.
  void watch(int descriptor, std::function<void()> on_readable);

 private:
  friend class Telephone;

  struct Folder {
    Folder();
    ~Folder();
    std::filesystem::path path;
  };

  Time begin_run();
  void step(Time limit, bool attentive);
  void step_together(Time horizon, bool attentive);
  void follow(Time limit);
  void draw_level();
  [[nodiscard]] bool has_company() const;
  [[nodiscard]] Time stride() const;
  [[nodiscard]] Time wall_time() const;
  void note_contact() { last_contact_ = now(); }
  void note_broadcast();

  LabSetup setup_;
  Folder folder_;
  Agenda agenda_;
  Lan lan_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
  Time last_contact_{};
  Time answers_until_{};
  Time horizon_{};
  std::map<int, std::function<void()>> watched_;
  std::vector<std::unique_ptr<Telephone>> telephones_;
};

}  // namespace lab
