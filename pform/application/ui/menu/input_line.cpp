// Plain and multi-tap typing.
#include "pform/application/ui/menu/input_line.h"

#include "pform/models/model.h"

namespace orv {
namespace {

constexpr std::string_view kCycles[] = {"0@+-_.|%&!?~", "1",        "2ABCabc", "3DEFdef",
                                        "4GHIghi",      "5JKLjkl",  "6MNOmno", "7PQRSpqrs",
                                        "8TUVtuv",      "9WXYZwxyz"};
constexpr std::size_t kMaxText = 31;
constexpr std::size_t kMaxPort = 8;

}  // namespace

std::string_view multi_tap_cycle(std::uint8_t digit) {
  return kCycles[digit];
}

InputText masked(std::string_view text) {
  InputText stars;
  for (std::size_t i = 0; i < text.size(); ++i) stars.push_back('*');
  return stars;
}

bool InputLine::type(Editor editor, std::uint8_t key) {
  if (editor < Editor::text) return type_plain(editor, key);
  const std::size_t limit = editor == Editor::port_text ? kMaxPort : kMaxText;
  if (numberpad_key(key)) return tap(key, limit);
  if (key == model().menu_keys.commit) return commit(limit);
  return key == UIU_KEY_STAR && editor != Editor::dotless_text && add_dot(limit);
}

bool InputLine::erase() {
  if (value_.empty()) return false;
  value_.truncate(value_.size() - 1);
  committed_ = value_;
  return true;
}

InputText InputLine::shown(bool secret) const {
  const bool choosing = value_.size() > committed_.size();
  InputText text = secret ? masked(committed_) : committed_;
  if (choosing) text.push_back(chosen_);
  return text;
}

bool InputLine::type_plain(Editor editor, std::uint8_t key) {
  char c = '\0';
  if (numberpad_key(key)) c = static_cast<char>('0' + key);
  if (editor == Editor::address && key == UIU_KEY_STAR) c = '.';
  if (editor == Editor::spaced && key == model().menu_keys.commit) c = ' ';
  if (c == '\0' || !value_.push_back(c)) return false;
  committed_ = value_;
  return true;
}

bool InputLine::tap(std::uint8_t digit, std::size_t limit) {
  const bool moves_on = digit != last_key_ && numberpad_key(last_key_);
  if ((moves_on ? value_ : committed_).size() >= limit) return false;
  if (moves_on) committed_ = value_;
  if (digit != last_key_) taps_ = 0;
  last_key_ = digit;
  const std::string_view cycle = multi_tap_cycle(digit);
  chosen_ = cycle[taps_++ % cycle.size()];
  value_ = committed_;
  return value_.push_back(chosen_);
}

bool InputLine::commit(std::size_t limit) {
  if (chosen_ != '\0' && committed_.size() < limit) committed_.push_back(chosen_);
  value_ = committed_;
  // So a second commit types a blank.
  chosen_ = ' ';
  last_key_ = kNoKey;
  return true;
}

bool InputLine::add_dot(std::size_t limit) {
  if (value_.size() >= limit) return false;
  committed_ = value_;
  last_key_ = kNoKey;
  return committed_.push_back('.');
}

}  // namespace orv
