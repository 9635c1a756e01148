// The chip's LCD interface, with a display on it.
#include "host/board/lcd.h"

#include "host/board/lcd_controller.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Passes bytes written to the two ports on to a display controller and reports the text once the
// display has been quiet for a while. Each accepted byte makes the controller busy for the time it
// returns, and the quiet time is counted from the end of that.
constexpr port::Address kBase = 0xA8612300;
/// The registers before these two only set the timing.
constexpr std::uint32_t kInstructionPort = 0x14;
constexpr std::uint32_t kDataPort = 0x18;
constexpr std::uint32_t kBusy = 0x80;

constexpr Time kStrobeTime = 10us;
constexpr Time kQuietTime = 1ms;

}  // namespace

LcdKind lcd_kind(std::string_view lcd_type_setting) {
  return lcd_type_setting == "KOR" ? LcdKind::font : LcdKind::character;
}

Lcd::Lcd(LcdKind kind, OnChange on_change)
    : BusDevice(kBase, kDataPort + 4, kStrobeTime),
      controller_(kind == LcdKind::font ? make_font_lcd() : make_character_lcd()),
      on_change_(std::move(on_change)) {}

Lcd::~Lcd() = default;

LcdLines Lcd::visible() const {
  LcdLines lines{controller_->text(0), controller_->text(1)};
  // On a blank line the search gives npos, and adding 1 wraps to 0, so the whole line is erased.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

std::optional<std::uint32_t> Lcd::read(std::uint32_t offset, Width width) {
  if (width != Width::word) return std::nullopt;
  if (offset == kInstructionPort) return now() < busy_until_ ? kBusy : 0;
  return offset == kDataPort ? controller_->read() : 0;
}

bool Lcd::write(std::uint32_t offset, Width width, std::uint32_t value) {
  if (width != Width::word) return false;
  // A busy controller misses what it is sent.
  if (offset < kInstructionPort || now() < busy_until_) return true;
  const auto byte = static_cast<std::uint8_t>(value);
  busy_until_ =
      now() + (offset == kDataPort ? controller_->write(byte) : controller_->instruct(byte));
  // An alarm already set is left as it is; settle moves it on if later bytes have extended the
  // busy time.
  if (!quiet_.is_set()) quiet_.set_at(busy_until_ + kQuietTime);
  return true;
}

void Lcd::settle() {
  if (now() < busy_until_ + kQuietTime) return quiet_.set_at(busy_until_ + kQuietTime);
  LcdLines lines = visible();
  // Nothing has been reported at first, so the first settled text is passed on even if blank.
  if (lines == reported_) return;
  reported_ = std::move(lines);
  on_change_(*reported_);
}

}  // namespace host
