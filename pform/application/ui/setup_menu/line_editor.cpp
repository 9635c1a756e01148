// What each key does in each of the line editors.
#include "pform/application/ui/setup_menu/line_editor.h"

#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/menu/input_line.h"
#include "port/console.h"

namespace orv {
namespace {

struct EditorFacts {
  const char* name;
  std::size_t max_length;
};

/// By `LineEditor::Kind`.
constexpr EditorFacts kEditors[] = {
    {"", 0},
    {"RunEdit_IP", 15},
    {"RunEdit_Num", 20},
    {"RunEdit_VlanString", 20},
    {"RunEdit_String", 31},
};

const EditorFacts& facts_of(LineEditor::Kind kind) {
  return kEditors[static_cast<std::size_t>(kind)];
}

}  // namespace

void LineEditor::run(std::uint8_t key) {
  if (kind_ == Kind::none) return;
  if (key == UIU_KEY_CANCEL || key == UIU_KEY_LEFT || key == UIU_KEY_CLEAR) {
    text_.truncate(key == UIU_KEY_CLEAR || text_.empty() ? 0 : text_.size() - 1);
    tapped_key_ = kNoKey;
  } else if (kind_ == Kind::text) {
    type_text(key);
  } else if (text_.size() < facts_of(kind_).max_length) {
    type_digit(key);
  }
  trace(key);
}

void LineEditor::type_digit(std::uint8_t key) {
  if (numberpad_key(key)) text_.push_back(static_cast<char>('0' + key));
  if (kind_ == Kind::address && key == UIU_KEY_STAR) text_.push_back('.');
  if (kind_ == Kind::vlan && key == UIU_KEY_RIGHT) text_.push_back(' ');
}

void LineEditor::type_text(std::uint8_t key) {
  char sign = '\0';
  switch (key) {
    case UIU_KEY_DIGIT_0:
      sign = '0';
      break;
    case UIU_KEY_DIGIT_1:
      sign = '1';
      break;
    case UIU_KEY_STAR:
      sign = '*';
      break;
    case UIU_KEY_SHARP:
      sign = '#';
      break;
    case UIU_KEY_RIGHT:
      break;
    default:
      if (numberpad_key(key)) tap(key);
      return;
  }
  tapped_key_ = kNoKey;
  if (sign != '\0' && text_.size() < facts_of(kind_).max_length) text_.push_back(sign);
}

void LineEditor::tap(std::uint8_t key) {
  if (key == tapped_key_) {
    text_.truncate(text_.size() - 1);
  } else {
    taps_ = 0;
  }
  tapped_key_ = text_.push_back(key_dial_digit_to_ascii(key, taps_++)) ? key : kNoKey;
}

void LineEditor::trace(std::uint8_t key) const {
  const char* const name = facts_of(kind_).name;
  if (secret_) {
    port::printf("%s(), key = *\nstr = %s\n", name, masked(text_).c_str());
  } else {
    port::printf("%s(), key = %d\nstr = %s\n", name, key, text_.c_str());
  }
}

}  // namespace orv
