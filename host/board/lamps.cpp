// How each board's lamps are wired. A low level lights one.
#include "host/board/lamps.h"

#include <span>
#include <utility>

#include "host/board/chip.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Turns GPIO levels and EPLD register writes into lamp colours and reports those that changed. The
// constructor builds the board's list of lamps and watches their GPIO lines. A change on a line or
// in a register only sets an alarm; when it fires, each lamp's colour is worked out afresh and
// compared with the one last reported.
constexpr port::Address kEpldBase = 0xBE000000;
constexpr std::uint32_t kEpldStride = 8;
constexpr std::uint16_t kFirstBit = 0x8000;
constexpr std::uint16_t kSecondBit = 0x4000;
constexpr Time kSettleTime = 100us;

constexpr Lamps::Wiring epld(int number) {
  return {.epld_register = number};
}

/// Three columns of seven keys. A smaller model lacks the first columns.
// clang-format off
constexpr Lamps::Wiring kFunctionKeys[] = {
    epld(1),  epld(2),  epld(3),  epld(4),  epld(5),  epld(6),  epld(7),
    {35, 34}, {37, 36}, {39, 38}, epld(8),  epld(9),  epld(10), epld(11),
    {3, 2},   {5, 4},   {7, 6},   {41, 40}, {43, 42}, {45, 44}, {47, 46},
};
// clang-format on

struct BoardLamps {
  std::size_t function_keys;
  int speaker;
  int hold;
  int transfer;
};

constexpr BoardLamps lamps_of(BoardKind kind) {
  if (kind == BoardKind::orv7730m) return {7, 48, 49, 50};
  return {kind == BoardKind::orv7740k ? 14U : 21U, 50, 48, 49};
}

}  // namespace

Lamps::Lamps(BoardKind kind, OnChange on_change)
    : BusDevice(kEpldBase, std::tuple_size_v<decltype(epld_)> * kEpldStride, 200ns),
      on_change_(std::move(on_change)),
      has_epld_(kind != BoardKind::orv7730m) {
  // Both bits start high because a low bit lights a lamp; zeros would show each EPLD lamp in both
  // colours.
  epld_.fill(kFirstBit | kSecondBit);
  const BoardLamps board = lamps_of(kind);
  for (const Wiring& wiring : std::span(kFunctionKeys).last(board.function_keys)) {
    const std::size_t number = lamps_.size() + 1;
    add((number < 10 ? "F0" : "F") + std::to_string(number), wiring);
  }
  add("SPEAKER", {board.speaker});
  add("HOLD", {board.hold});
  add("TRANSFER", {board.transfer});
  add("RING", {32, 33});
}

Lamps::~Lamps() {
  chip().gpio.forget(this);
}

void Lamps::add(std::string name, Wiring wiring) {
  lamps_.push_back({std::move(name), wiring});
  // An EPLD lamp has no lines to watch; its changes arrive through write.
  for (const int line : {wiring.first_line, wiring.second_line}) {
    if (line != kNone)
      chip().gpio.watch(
          line, [this](bool) { changed(); }, this);
  }
}

/// The EPLD's registers cannot be read back.
std::optional<std::uint32_t> Lamps::read(std::uint32_t /*offset*/, Width /*width*/) {
  return std::nullopt;
}

bool Lamps::write(std::uint32_t offset, Width width, std::uint32_t value) {
  if (!has_epld_ || width != Width::half || offset % kEpldStride != 0) return false;
  if (std::exchange(epld_[offset / kEpldStride], value) != value) changed();
  return true;
}

int Lamps::colour(const Wiring& wiring) const {
  const auto lit = [&](int line, std::uint16_t bit) {
    // A lamp with an EPLD register ignores the line numbers. A register value of 0x8000 leaves
    // only the second bit low, which is colour 2.
    if (wiring.epld_register != kNone) return (epld_[wiring.epld_register] & bit) == 0;
    return line != kNone && !chip().gpio.level(line);
  };
  return (lit(wiring.first_line, kFirstBit) ? 1 : 0) +
         (lit(wiring.second_line, kSecondBit) ? 2 : 0);
}

void Lamps::changed() {
  settled_.set_in(kSettleTime);
}

void Lamps::report() {
  for (Lamp& lamp : lamps_) {
    const int shown = colour(lamp.wiring);
    // A lamp that is back at its reported colour when the alarm fires causes no call.
    if (std::exchange(lamp.reported, shown) != shown) on_change_(lamp.name, shown);
  }
}

}  // namespace host
