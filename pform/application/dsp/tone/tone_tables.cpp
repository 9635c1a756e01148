// The vocabulary of local sounds, and the call server's way of changing it.
#include "pform/application/dsp/tone/tone_tables.h"

#include <algorithm>

#include "port/console.h"
#include "port/shell.h"

namespace orv {

// clang-format off
std::array<ToneRow, 18> def_tone_table{{
    //    f1   f2  level  on1  off1   on2  off2
    {2,  350, 440, 5827, 1000,  250, 1000,  250},
    {2,  480, 620, 5827,  500,  500,  500,  500},
    {2,  480, 620, 5827,  250,  250,  250,  250},
    {2,  350, 440, 5827,  100,  100,  100,  100},
    {2,  350, 620, 5827, 1000,  250, 1000,  250},
    {2,  350, 440, 5827, 1000,  250, 1000,  250},
    {2,  440, 480, 5827, 1000, 3000, 1000, 3000},
    {1,  480,   0, 5827, 2000, 4000, 2000, 4000},
    {2,  350, 440, 5827,   50,   50,   50,   50},
    {1,  440,   0, 5827,  500, 3500,  500, 3500},
    {1,  480,   0, 5827, 2000, 4000, 2000, 4000},
    {1,  480,   0, 5827,  250,  250,  250,  250},
    {1,  300,   0, 5827, 1000, 3000, 1000, 3000},
    {1,  400,   0, 5827,  250,  250,  250,  250},
    {1,  440,   0, 5827,  250,  250,  250,  250},
    {1,  620,   0, 5827,  250,  250,  250,  250},
    {1, 1000,   0, 6000,  100,  100,    0,    0},
    {1, 1000,   0, 5827, 1000,    0,    0,    0},
}};
// clang-format on

const std::array<RingSound, 16> def_ring_freq_table{{
    {2, {300, 400}, {42, 42}},
    {2, {400, 600}, {32, 32}},
    {2, {800, 1000}, {100, 100}},
    {2, {800, 1000}, {62, 62}},
    {2, {300, 600}, {62, 62}},
    {2, {600, 1000}, {62, 62}},
    {2, {300, 800}, {62, 62}},
    {2, {400, 1000}, {62, 62}},
    {2, {885, 625}, {78, 70}},
    {2, {800, 600}, {60, 60}},
    {2, {400, 0}, {500, 0}},
    {2, {500, 0}, {30, 18}},
    {3, {350, 500, 650}, {42, 42, 42}},
    {3, {450, 600, 750}, {42, 42, 42}},
    {3, {350, 550, 750}, {42, 42, 42}},
    {3, {400, 600, 800}, {42, 42, 42}},
}};

const std::array<RingCadence, 17> def_ring_cadence_table{{
    {1, {1000}, {2000}},
    {1, {1000}, {3000}},
    {3, {200, 200, 200}, {200, 200, 4000}},
    {2, {400, 400}, {200, 4000}},
    {3, {400, 400, 400}, {200, 200, 2000}},
    {2, {400, 400}, {200, 2000}},
    {1, {1000}, {1000}},
    {1, {3000}, {1000}},
    {2, {400, 400}, {200, 3000}},
    {1, {1000}, {2000}},
    {4, {400, 400, 400, 400}, {200, 200, 200, 1000}},
    {1, {1000}, {4000}},
    {2, {600, 200}, {200, 4000}},
    {2, {300, 300}, {400, 2000}},
    {2, {300, 300}, {400, 3000}},
    {2, {300, 300}, {400, 4000}},
    {1, {1000}, {0}},
}};

const std::array<std::uint16_t, 8> ring_level{6538, 8231, 10362, 13045, 16422, 20675, 26028, 32767};
const std::array<std::uint16_t, 8> btone_level{327, 654, 823, 1304, 1642, 2067, 2603, 3277};
const std::array<std::uint16_t, 8> keytone_level{654, 823, 1036, 1304, 1642, 2067, 2603, 3277};

namespace {

constexpr std::size_t kCallProgressRows = kBeepRow;

/// From -80 dB up to full scale, which is +3 dB.
constexpr auto dim_tdb_pf16_table = [] {
  constexpr double kHalfDecibelDown = 0.9440608762859234;
  std::array<std::uint16_t, 167> table{};
  double level = 32767;
  for (std::uint16_t& entry : table) {
    entry = static_cast<std::uint16_t>((static_cast<unsigned>(2 * level) + 1) / 2);
    level *= kHalfDecibelDown;
  }
  std::ranges::reverse(table);
  return table;
}();

ToneRow read_tone(base::ByteReader& record, std::uint16_t level) {
  constexpr int kTimeUnit = 50;
  constexpr int kFrequencyUnit = 10;
  ToneRow row{.level = level};
  for (std::uint16_t* time : {&row.on1, &row.off1, &row.on2, &row.off2}) {
    *time = record.u8() * kTimeUnit;
  }
  if (const bool continuous = record.u8() != 0; continuous) row = {.level = level, .on1 = 1000};
  row.f1 = record.skip(1).u8() * kFrequencyUnit;
  row.f2 = record.u8() * kFrequencyUnit;
  row.frequency_count = row.f2 != 0 ? 2 : 1;
  record.skip(2);
  return row;
}

void show_tonetable() {
  port::printf(
      "INDEX   f1   f2  on1 off1  on2 off2\n"
      "====================================\n");
  for (std::size_t index = 0; index < kCallProgressRows; ++index) {
    const ToneRow& row = def_tone_table[index];
    port::printf("  %02d: %04d %04d %04d %04d %04d %04d\n", static_cast<int>(index), row.f1, row.f2,
                 row.on1, row.off1, row.on2, row.off2);
  }
}

}  // namespace

void set_tonetable(base::Bytes list) {
  base::ByteReader records(list);
  for (ToneRow& row : std::span(def_tone_table).first(kCallProgressRows)) {
    const ToneRow received = read_tone(records, row.level);
    if (!records.ok()) return;
    row = received;
  }
}

std::uint16_t dimp_tdb_to_pf16(int tenths_of_db) {
  return dim_tdb_pf16_table[(std::clamp(tenths_of_db, -800, 30) + 800) / 5];
}

SHELL_ROUTINE(show_tonetable);

}  // namespace orv
