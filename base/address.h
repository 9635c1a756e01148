// Ethernet and IPv4 addresses as values.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace base {

struct MacAddress {
  std::array<std::uint8_t, 6> bytes{};

  static constexpr MacAddress broadcast() { return {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}; }

  /// Six hexadecimal bytes with colons between them.
  static std::optional<MacAddress> parse(std::string_view text) {
    if (std::ranges::count(text, ':') != 5) return std::nullopt;
    MacAddress address;
    for (std::uint8_t& byte : address.bytes) {
      const auto value = parse_number<std::uint8_t>(take_field(text, ':'), 16);
      if (!value) return std::nullopt;
      byte = *value;
    }
    return address;
  }

  /// Broadcast or multicast.
  [[nodiscard]] constexpr bool is_group() const { return (bytes[0] & 1U) != 0; }

  [[nodiscard]] FixedText<17> text() const {
    return FixedText<17>::format("%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2],
                                 bytes[3], bytes[4], bytes[5]);
  }

  // NOLINTNEXTLINE(modernize-use-nullptr): the check takes the defaulted body's 0 for a pointer.
  constexpr auto operator<=>(const MacAddress&) const = default;
};

struct Ipv4Address {
  /// 1.2.3.4 is 0x01020304 on every processor.
  std::uint32_t value = 0;

  constexpr Ipv4Address() = default;
  constexpr explicit Ipv4Address(std::uint32_t number) : value(number) {}
  constexpr Ipv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
      : value(std::uint32_t{a} << 24U | std::uint32_t{b} << 16U | std::uint32_t{c} << 8U | d) {}

  static constexpr Ipv4Address broadcast() { return {255, 255, 255, 255}; }

  /// Four numbers up to 255 with dots between them. Leading zeros do not make a number octal.
  static std::optional<Ipv4Address> parse(std::string_view text) {
    if (std::ranges::count(text, '.') != 3) return std::nullopt;
    std::uint32_t number = 0;
    for (int field = 0; field < 4; ++field) {
      const auto octet = parse_number<std::uint8_t>(take_field(text, '.'));
      if (!octet) return std::nullopt;
      number = number << 8U | *octet;
    }
    return Ipv4Address(number);
  }

  /// 0.0.0.0
  [[nodiscard]] constexpr bool is_any() const { return value == 0; }

  /// Octet 0 is the first one written.
  [[nodiscard]] constexpr std::uint8_t octet(unsigned index) const {
    return static_cast<std::uint8_t>(value >> (24U - 8U * index));
  }

  [[nodiscard]] constexpr bool same_subnet(Ipv4Address other, Ipv4Address mask) const {
    return ((value ^ other.value) & mask.value) == 0;
  }

  [[nodiscard]] FixedText<15> text() const {
    return FixedText<15>::format("%u.%u.%u.%u", octet(0), octet(1), octet(2), octet(3));
  }

  // NOLINTNEXTLINE(modernize-use-nullptr): the check takes the defaulted body's 0 for a pointer.
  constexpr auto operator<=>(const Ipv4Address&) const = default;
};

/// One end of a UDP or TCP exchange.
struct Endpoint {
  Ipv4Address address;
  std::uint16_t port = 0;

  // NOLINTNEXTLINE(modernize-use-nullptr): the check takes the defaulted body's 0 for a pointer.
  constexpr auto operator<=>(const Endpoint&) const = default;
};

}  // namespace base
