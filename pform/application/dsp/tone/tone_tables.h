// The vocabulary of local sounds: tones, ring sounds, ring cadences and levels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

namespace orv {

/// Frequencies are in hertz and times in milliseconds, here and below.
struct ToneRow {
  std::uint16_t frequency_count;
  std::uint16_t f1, f2;
  std::uint16_t level;
  std::uint16_t on1, off1, on2, off2;
};

/// A ring sound sweeps through its frequencies, one at a time.
struct RingSound {
  std::uint16_t frequency_count;
  std::array<std::uint16_t, 3> frequency;
  std::array<std::uint16_t, 3> time;
};

struct RingCadence {
  std::uint16_t pairs;
  std::array<std::uint16_t, 4> on;
  std::array<std::uint16_t, 4> off;
};

/// The first rows of `def_tone_table` are the call-progress tones; these two follow them.
inline constexpr std::size_t kBeepRow = 16;
inline constexpr std::size_t kKeyClickRow = 17;

extern std::array<ToneRow, 18> def_tone_table;
extern const std::array<RingSound, 16> def_ring_freq_table;
/// The ring lamp blinks by the same rows.
extern const std::array<RingCadence, 17> def_ring_cadence_table;

// Linear levels by volume step.
extern const std::array<std::uint16_t, 8> ring_level;
extern const std::array<std::uint16_t, 8> btone_level;
extern const std::array<std::uint16_t, 8> keytone_level;

/// Replaces the call-progress tones from the call server's 16 records of 10 bytes. A list that
/// ends early leaves the remaining rows as they are.
void set_tonetable(base::Bytes list);

/// The linear level for tenths of a decibel, from -80.0 dB to +3.0 dB in steps of a half.
std::uint16_t dimp_tdb_to_pf16(int tenths_of_db);

}  // namespace orv
