// Plain and multi-tap typing.
#include "pform/application/ui/menu/input_line.h"

#include "pform/application/taskmonitor/dial_address.h"
#include "pform/models/model.h"

namespace orv {
namespace {

constexpr std::string_view kCycles[] = {"0@+-_.|%&!?~", "1",        "2ABCabc", "3DEFdef",
                                        "4GHIghi",      "5JKLjkl",  "6MNOmno", "7PQRSpqrs",
                                        "8TUVtuv",      "9WXYZwxyz"};
constexpr std::size_t kMaxText = 31;
constexpr std::size_t kMaxPort = 8;

}  // namespace

char key_dial_digit_to_ascii(std::uint8_t digit, std::size_t earlier_taps) {
  const std::string_view cycle = kCycles[digit];
  return cycle[earlier_taps % cycle.size()];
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
  if (Dspy_char.empty()) return false;
  Dspy_char.truncate(Dspy_char.size() - 1);
  Addr_char = Dspy_char;
  return true;
}

InputText InputLine::shown(bool secret) const {
  const bool choosing = Dspy_char.size() > Addr_char.size();
  InputText text = secret ? masked(Addr_char) : Addr_char;
  if (choosing) text.push_back(Cur_char);
  return text;
}

bool InputLine::type_plain(Editor editor, std::uint8_t key) {
  char c = '\0';
  if (numberpad_key(key)) c = tsg_dial_digit_to_ascii(key);
  if (editor == Editor::address && key == UIU_KEY_STAR) c = '.';
  if (editor == Editor::spaced && key == model().menu_keys.commit) c = ' ';
  if (c == '\0' || !Dspy_char.push_back(c)) return false;
  Addr_char = Dspy_char;
  return true;
}

bool InputLine::tap(std::uint8_t digit, std::size_t limit) {
  const bool moves_on = digit != INPUT_KEY && numberpad_key(INPUT_KEY);
  if ((moves_on ? Dspy_char : Addr_char).size() >= limit) return false;
  if (moves_on) Addr_char = Dspy_char;
  if (digit != INPUT_KEY) key_shift_flag = 0;
  INPUT_KEY = digit;
  Cur_char = key_dial_digit_to_ascii(digit, key_shift_flag++);
  Dspy_char = Addr_char;
  return Dspy_char.push_back(Cur_char);
}

bool InputLine::commit(std::size_t limit) {
  if (Cur_char != '\0' && Addr_char.size() < limit) Addr_char.push_back(Cur_char);
  Dspy_char = Addr_char;
  // So a second commit types a blank.
  Cur_char = ' ';
  INPUT_KEY = kNoKey;
  return true;
}

bool InputLine::add_dot(std::size_t limit) {
  if (Dspy_char.size() >= limit) return false;
  Addr_char = Dspy_char;
  INPUT_KEY = kNoKey;
  return Addr_char.push_back('.');
}

}  // namespace orv
