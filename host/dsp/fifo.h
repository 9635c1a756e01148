// The DSP's end of the FIFOs in its memory.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace host::dsp {

/// A ring of 16-bit words. One whose indexes the host has damaged takes and gives nothing.
class Fifo {
 public:
  /// `indexes` holds the in index at byte 4 and the out index at byte 8.
  Fifo(base::MutableBytes data, base::MutableBytes indexes) : data_(data), indexes_(indexes) {}

  /// Writes a record and pads it to a multiple of four bytes. False when there is no room.
  bool put(base::Bytes record);

  /// Takes everything that is waiting.
  std::vector<std::uint8_t> take();

  /// Leaves in the indexes what the memory held before, which is no position of the ring.
  void make_stale();
  /// Whether the host has set both indexes to 0.
  [[nodiscard]] bool is_clear() const;

 private:
  /// In bytes.
  [[nodiscard]] std::size_t index(std::size_t offset) const;
  void set_index(std::size_t offset, std::size_t bytes);
  [[nodiscard]] bool is_sound() const;
  [[nodiscard]] std::size_t waiting() const;

  base::MutableBytes data_;
  base::MutableBytes indexes_;
};

struct Fifos {
  Fifo control_out;
  Fifo voice_out;
  Fifo control_in;
  Fifo voice_in;
};

/// Writes the description of the four FIFOs at that byte address, and returns them.
Fifos lay_out_fifos(base::MutableBytes memory, std::uint32_t address);

}  // namespace host::dsp
