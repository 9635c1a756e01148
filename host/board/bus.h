// How a model of a device takes its place on the processor's bus.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "host/kernel/simulation.h"
#include "port/bus.h"

namespace host {

/// The number of bytes that one access moves.
enum class Width : std::uint8_t { byte = 1, half = 2, word = 4 };

/// A device answers a range of addresses from its construction to its destruction.
///
/// The physical range (0x00000000 up) and its cached (0x80000000 up) and uncached (0xA0000000 up)
/// aliases are one, and `base` may be given in any of them. Ranges must not overlap.
class BusDevice {
 public:
  /// Each access costs the processor `access_time`, spent before the device sees it.
  BusDevice(port::Address base, std::uint32_t size, Time access_time);
  virtual ~BusDevice();
  BusDevice(const BusDevice&) = delete;
  BusDevice& operator=(const BusDevice&) = delete;

  /// An access is aligned and lies inside the range; `offset` counts from `base`. Returning
  /// nothing, or false, refuses it, and the bus reports a bus error.
  virtual std::optional<std::uint32_t> read(std::uint32_t offset, Width width) = 0;
  virtual bool write(std::uint32_t offset, Width width, std::uint32_t value) = 0;

  /// Serves `port::read_block`, which costs one access for every four bytes. This one reads byte
  /// by byte; a memory has a quicker way.
  virtual bool read_block(std::uint32_t offset, base::MutableBytes out);
};

/// A device of 32-bit registers, which refuses narrower accesses.
class RegisterBlock : public BusDevice {
 public:
  static constexpr Time kAccessTime = std::chrono::nanoseconds(100);

  RegisterBlock(port::Address base, std::uint32_t size) : BusDevice(base, size, kAccessTime) {}

 protected:
  virtual std::optional<std::uint32_t> read_register(std::uint32_t offset) = 0;
  virtual bool write_register(std::uint32_t offset, std::uint32_t value) = 0;

 private:
  std::optional<std::uint32_t> read(std::uint32_t offset, Width width) final {
    return width == Width::word ? read_register(offset) : std::nullopt;
  }
  bool write(std::uint32_t offset, Width width, std::uint32_t value) final {
    return width == Width::word && write_register(offset, value);
  }
};

/// Big-endian memory that starts as zeros. The host pays only for the pages that are written.
class Memory : public BusDevice {
 public:
  Memory(port::Address base, std::uint32_t size, Time access_time);
  ~Memory() override;

  /// The content, for the hardware's side: it costs no time.
  [[nodiscard]] base::MutableBytes bytes() const { return bytes_; }

  std::optional<std::uint32_t> read(std::uint32_t offset, Width width) override;
  bool write(std::uint32_t offset, Width width, std::uint32_t value) override;
  bool read_block(std::uint32_t offset, base::MutableBytes out) override;

 private:
  base::MutableBytes bytes_;
};

}  // namespace host
