// The payloads of control messages: 16-bit words.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host::dsp {

using Words = std::span<const std::uint16_t>;

/// A payload for the host, all zeros until its fields are set.
class Answer {
 public:
  Answer(std::uint16_t code, std::size_t words) : code_(code), words_(words) {}

  Answer& set(std::size_t word, std::int64_t value) {
    words_.at(word) = static_cast<std::uint16_t>(value);
    return *this;
  }
  /// Two words, the more significant first.
  Answer& set_long(std::size_t word, std::uint32_t value) {
    return set(word, value >> 16U).set(word + 1, value);
  }

  [[nodiscard]] std::uint16_t code() const { return code_; }
  [[nodiscard]] Words words() const { return words_; }

 private:
  std::uint16_t code_;
  std::vector<std::uint16_t> words_;
};

}  // namespace host::dsp
