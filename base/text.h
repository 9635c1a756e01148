// Texts without the heap, and numbers read from texts.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

namespace base {

/// A NUL-terminated text of at most `Capacity` characters, held in place. What does not fit is cut.
template <std::size_t Capacity>
class FixedText {
 public:
  constexpr FixedText() = default;
  constexpr FixedText(std::string_view text) { append(text); }
  constexpr FixedText(const char* text) { append(text); }

  [[gnu::format(printf, 1, 2)]] static FixedText format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const FixedText text = vformat(format, arguments);
    va_end(arguments);
    return text;
  }

  [[gnu::format(printf, 1, 0)]] static FixedText vformat(const char* format,
                                                         std::va_list arguments) {
    FixedText text;
    const int wanted = std::vsnprintf(text.chars_.data(), Capacity + 1, format, arguments);
    text.size_ = std::min(static_cast<std::size_t>(std::max(wanted, 0)), Capacity);
    return text;
  }

  /// Returns false when the text had to be cut.
  constexpr bool append(std::string_view text) {
    const std::string_view taken = text.substr(0, Capacity - size_);
    for (const char c : taken) chars_[size_++] = c;
    chars_[size_] = '\0';
    return taken.size() == text.size();
  }
  constexpr bool push_back(char c) { return append({&c, 1}); }

  constexpr void truncate(std::size_t size) {
    size_ = std::min(size, size_);
    chars_[size_] = '\0';
  }
  constexpr void clear() { truncate(0); }

  [[nodiscard]] static constexpr std::size_t capacity() { return Capacity; }
  [[nodiscard]] constexpr std::size_t size() const { return size_; }
  [[nodiscard]] constexpr bool empty() const { return size_ == 0; }
  [[nodiscard]] constexpr const char* c_str() const { return chars_.data(); }
  [[nodiscard]] constexpr std::string_view view() const { return {chars_.data(), size_}; }
  constexpr operator std::string_view() const { return view(); }

  constexpr bool operator==(std::string_view other) const { return view() == other; }
  constexpr bool operator==(const char* other) const { return view() == other; }
  constexpr bool operator==(const FixedText& other) const { return view() == other.view(); }

 private:
  std::array<char, Capacity + 1> chars_{};
  std::size_t size_ = 0;
};

constexpr char to_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, to_lower, to_lower);
}

/// The text without the blanks and line ends around it.
constexpr std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

/// Takes what stands before the first `separator` off `text`, and the separator with it.
constexpr std::string_view take_field(std::string_view& text, char separator) {
  const std::string_view field = text.substr(0, text.find(separator));
  text.remove_prefix(std::min(field.size() + 1, text.size()));
  return field;
}

/// The number that the whole text spells; nothing when it holds anything else or does not fit.
template <std::integral T>
std::optional<T> parse_number(std::string_view text, int radix = 10) {
  T value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, radix);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

/// The number that the text begins with, after blanks; 0 when there is none or it does not fit.
template <std::integral T = int>
T leading_number(std::string_view text, int radix = 10) {
  text = trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (radix == 16 && equal_ignoring_case(text.substr(0, 2), "0x")) text.remove_prefix(2);
  T value{};
  std::from_chars(text.data(), text.data() + text.size(), value, radix);
  return value;
}

}  // namespace base
