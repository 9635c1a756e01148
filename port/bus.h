// The processor's big-endian bus: chip registers, flash, board RAM and the DSP's windows.
//
// Every access takes time, so an interrupt or a more urgent task may come between two of them.
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace port {

using Address = std::uint32_t;

/// An access that nothing answers, or that is not aligned, is reported on the console as a bus
/// error. Such a read gives all ones, and such a write changes nothing.
std::uint8_t read8(Address address);
std::uint16_t read16(Address address);
std::uint32_t read32(Address address);
void write8(Address address, std::uint8_t value);
void write16(Address address, std::uint16_t value);
void write32(Address address, std::uint32_t value);

/// Copies from consecutive addresses.
void read_block(Address address, base::MutableBytes out);

/// Keeps the processor busy for that many passes of an empty loop.
void spin(std::uint32_t passes);
/// The same for that many instructions.
void run_instructions(std::uint32_t count);

}  // namespace port
