// Plain calls between extensions: what each key does, and what each telephone shows and plays.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lab/call_server/orders.h"

namespace lab {

enum class LineState { idle, dialling, calling, ringing, talking, refused };

/// The speaker key calls, answers and hangs up as the hook does, and so does dialling on hook. No
/// model has a mute key, so HOLD is one. END hangs up.
class Exchange {
 public:
  using Send = std::function<void(base::Ipv4Address telephone, const Order&)>;
  using Now = std::function<std::chrono::sys_seconds()>;
  /// Told of each step of a call, in a line.
  using News = std::function<void(const std::string&)>;

  /// `voice` is read at each call, and must outlive the exchange.
  Exchange(Dialect dialect, const Voice& voice, Send send, Now now, News news = {});

  /// Puts a telephone in service, afresh, and gives it the time and its idle screen.
  void connect(const std::string& number, base::Ipv4Address address);
  /// Takes it out of service, ending its call.
  void disconnect(const std::string& number);
  /// The two bytes of a key or hook report.
  void on_event(const std::string& number, std::uint8_t type, std::uint8_t code);

  /// `idle` for a number that is not in service.
  [[nodiscard]] LineState state(const std::string& number) const;
  /// The key that an extension sends with in its latest call.
  [[nodiscard]] const SrtpKey& srtp_key(const std::string& number) const;

 private:
  struct Line {
    std::string number;
    base::Ipv4Address address;
    LineState state = LineState::idle;
    Line* peer = nullptr;
    std::string dialled;
    bool off_hook = false;
    bool speaker = false;
    bool muted = false;
    /// By `order::Volume`; a telephone starts with these.
    std::array<int, 3> volumes{4, 4, 7};
    int packet_ms = 0;
    SrtpKey key{};
    std::vector<order::Lamp> lamps;
  };

  void on_hook(Line& line, bool lifted);
  void on_digit(Line& line, std::uint8_t code);
  void on_function_key(Line& line, std::uint8_t code);
  void set_speaker(Line& line, bool on);
  void set_mute(Line& line, bool on);
  void step_volume(Line& line, int by);

  void seize(Line& line);
  void route(Line& line);
  void refuse(Line& line, order::Tone refusal, std::string_view why);
  void answer(Line& line);
  void start_talking(Line& line);
  void release(Line& line);
  void leave_call(Line& line);
  void go_idle(Line& line);

  static std::vector<order::Lamp> lamps_of(const Line& line);
  void refresh_lamps(Line& line);
  void set_packet_time(Line& line);
  void send(const Line& line, std::initializer_list<Order> orders) const;

  Dialect dialect_;
  const Voice& voice_;
  Send send_;
  Now now_;
  News news_;
  std::map<std::string, Line> lines_;
  std::independent_bits_engine<std::mt19937, 8, unsigned> random_;
};

}  // namespace lab
