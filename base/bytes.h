// The one reader and the one writer of stored and transmitted bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace base {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

inline Bytes as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view as_text(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Reads fields in order from bytes that it does not own.
///
/// A read that would pass the end takes nothing, yields zero or an empty span, and makes `ok()`
/// false for good. So read a whole record, then ask `ok()` once before using any of it.
class ByteReader {
 public:
  constexpr explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

  [[nodiscard]] constexpr bool ok() const { return ok_; }
  [[nodiscard]] constexpr std::size_t position() const { return position_; }
  [[nodiscard]] constexpr std::size_t remaining() const {
    return ok_ ? bytes_.size() - position_ : 0;
  }

  constexpr std::uint8_t u8() { return big<std::uint8_t>(); }
  constexpr std::uint16_t be16() { return big<std::uint16_t>(); }
  constexpr std::uint32_t be32() { return big<std::uint32_t>(); }
  constexpr std::uint64_t be64() { return big<std::uint64_t>(); }
  constexpr std::uint16_t le16() { return little<std::uint16_t>(); }
  constexpr std::uint32_t le32() { return little<std::uint32_t>(); }

  constexpr Bytes bytes(std::size_t count) {
    if (count > remaining()) {
      ok_ = false;
      return {};
    }
    position_ += count;
    return bytes_.subspan(position_ - count, count);
  }

  template <std::size_t N>
  constexpr std::array<std::uint8_t, N> array() {
    std::array<std::uint8_t, N> copy{};
    std::ranges::copy(bytes(N), copy.begin());
    return copy;
  }

  /// A text field of `width` bytes, up to its first NUL.
  std::string_view text(std::size_t width) {
    const std::string_view field = as_text(bytes(width));
    return field.substr(0, field.find('\0'));
  }

  /// Takes all that is left.
  constexpr Bytes rest() { return bytes(remaining()); }

  constexpr ByteReader& skip(std::size_t count) {
    bytes(count);
    return *this;
  }

  /// Moves to an offset from the start.
  constexpr ByteReader& seek(std::size_t offset) {
    position_ = 0;
    return skip(offset);
  }

 private:
  template <class T>
  constexpr T big() {
    T value = 0;
    for (const std::uint8_t byte : bytes(sizeof(T))) value = static_cast<T>(value << 8U | byte);
    return value;
  }

  template <class T>
  constexpr T little() {
    const Bytes field = bytes(sizeof(T));
    T value = 0;
    for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
      value = static_cast<T>(value << 8U | *byte);
    }
    return value;
  }

  Bytes bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

/// Writes fields in order into a buffer that it does not own.
///
/// A field that does not fit is not written, nor is any after it, and `ok()` is false for good.
class ByteWriter {
 public:
  constexpr explicit ByteWriter(MutableBytes buffer) : buffer_(buffer) {}

  [[nodiscard]] constexpr bool ok() const { return ok_; }
  [[nodiscard]] constexpr std::size_t size() const { return size_; }
  [[nodiscard]] constexpr std::size_t remaining() const { return ok_ ? buffer_.size() - size_ : 0; }
  [[nodiscard]] constexpr MutableBytes written() const { return buffer_.first(size_); }

  constexpr ByteWriter& u8(std::uint8_t value) { return big(value); }
  constexpr ByteWriter& be16(std::uint16_t value) { return big(value); }
  constexpr ByteWriter& be32(std::uint32_t value) { return big(value); }
  constexpr ByteWriter& be64(std::uint64_t value) { return big(value); }
  constexpr ByteWriter& le16(std::uint16_t value) { return little(value); }
  constexpr ByteWriter& le32(std::uint32_t value) { return little(value); }

  constexpr ByteWriter& bytes(Bytes bytes) {
    const MutableBytes field = reserve(bytes.size());
    if (ok_) std::ranges::copy(bytes, field.begin());
    return *this;
  }

  constexpr ByteWriter& fill(std::size_t count, std::uint8_t value = 0) {
    std::ranges::fill(reserve(count), value);
    return *this;
  }

  /// The characters alone, with no NUL.
  ByteWriter& text(std::string_view text) { return bytes(as_bytes(text)); }

  /// A field of exactly `width` bytes: the text, cut to fit, and then NULs.
  ByteWriter& text(std::string_view text, std::size_t width) {
    const std::string_view cut = text.substr(0, width);
    return bytes(as_bytes(cut)).fill(width - cut.size());
  }

  /// Passes over a field that is filled in later, such as a length or a checksum.
  constexpr MutableBytes reserve(std::size_t count) {
    if (count > remaining()) {
      ok_ = false;
      return {};
    }
    size_ += count;
    return buffer_.subspan(size_ - count, count);
  }

 private:
  template <class T>
  constexpr ByteWriter& big(T value) {
    const MutableBytes field = reserve(sizeof(T));
    for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
      *byte = static_cast<std::uint8_t>(value);
      value = static_cast<T>(value >> 8U);
    }
    return *this;
  }

  template <class T>
  constexpr ByteWriter& little(T value) {
    for (std::uint8_t& byte : reserve(sizeof(T))) {
      byte = static_cast<std::uint8_t>(value);
      value = static_cast<T>(value >> 8U);
    }
    return *this;
  }

  MutableBytes buffer_;
  std::size_t size_ = 0;
  bool ok_ = true;
};

}  // namespace base
