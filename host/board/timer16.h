// A 16-bit timer of the chip.
#pragma once

#include "host/board/bus.h"
#include "port/chip.h"

namespace host {

/// Counts the bus clock down, through a prescaler, and raises its interrupt at zero.
class Timer16 : RegisterBlock {
 public:
  static constexpr std::uint32_t kBusClock = 82'500'000;

  static constexpr std::uint32_t kControl = 0;
  static constexpr std::uint32_t kLoad = 4;
  static constexpr std::uint32_t kPrescale = 8;

  // The bits of the control register
  static constexpr std::uint32_t kRun = 1;
  static constexpr std::uint32_t kAutoReload = 2;

  explicit Timer16(const port::Timer16& wiring);
  ~Timer16();
  Timer16(const Timer16&) = delete;
  Timer16& operator=(const Timer16&) = delete;

 private:
  std::optional<std::uint32_t> read_register(std::uint32_t offset) override;
  bool write_register(std::uint32_t offset, std::uint32_t value) override;
  std::uint16_t& register_at(std::uint32_t offset);
  void count_down();
  void expire();

  port::Timer16 wiring_;
  std::uint16_t control_ = 0;
  std::uint16_t load_ = 0;
  std::uint16_t prescale_ = 0;
  Time period_{};
  Alarm zero_{[this] { expire(); }};
};

}  // namespace host
