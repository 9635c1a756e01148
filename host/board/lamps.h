// The lamps, on GPIO lines and on the registers of the board's EPLD.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "host/board/board.h"
#include "host/board/bus.h"

namespace host {

/// It watches the chip's GPIO lines, so it must live for as long as the firmware runs.
class Lamps : BusDevice {
 public:
  /// A lamp is named as its key is. Colours: 0 off, 1 and 2 the two lines, 3 both.
  using OnChange = std::function<void(const std::string& name, int colour)>;

  /// `on_change` is called from an alarm. The two writes that change a colour are one change.
  Lamps(BoardKind kind, OnChange on_change);
  ~Lamps();
  Lamps(const Lamps&) = delete;
  Lamps& operator=(const Lamps&) = delete;

  static constexpr int kNone = -1;

  struct Wiring {
    int first_line = kNone;
    int second_line = kNone;
    int epld_register = kNone;
  };

 private:
  struct Lamp {
    std::string name;
    Wiring wiring;
    int reported = 0;
  };

  std::optional<std::uint32_t> read(std::uint32_t offset, Width width) override;
  bool write(std::uint32_t offset, Width width, std::uint32_t value) override;
  void add(std::string name, Wiring wiring);
  [[nodiscard]] int colour(const Wiring& wiring) const;
  void changed();
  void report();

  OnChange on_change_;
  bool has_epld_;
  std::array<std::uint16_t, 12> epld_{};
  std::vector<Lamp> lamps_;
  Alarm settled_{[this] { report(); }};
};

}  // namespace host
