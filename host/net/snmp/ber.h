// The basic encoding rules, as far as SNMP uses them, by way of Net-SNMP's coding routines.
//
// Those need no `init_snmp`, so the library reads no configuration and no MIB, and writes no file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace host::snmp {

using Octets = std::vector<std::uint8_t>;
using Name = std::vector<std::uint32_t>;

inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kSequence = 0x30;

/// A view of one encoded element.
struct Element {
  std::uint8_t tag = 0;
  base::Bytes content;
  base::Bytes whole;
};

/// Takes the first element off `rest`. Nothing when it is malformed or cut short.
std::optional<Element> take_element(base::Bytes& rest);

// As that, and also nothing when the element is of another type.
std::optional<base::Bytes> take_content(base::Bytes& rest, std::uint8_t tag);
std::optional<std::int32_t> take_integer(base::Bytes& rest);
std::optional<Name> take_name(base::Bytes& rest);

/// An element whose content is the parts, one after the other.
Octets encode_element(std::uint8_t tag, std::initializer_list<base::Bytes> parts = {});
Octets encode_integer(std::int32_t number);
Octets encode_time_ticks(std::uint32_t ticks);
/// Empty for a name that no element can hold.
Octets encode_name(std::span<const std::uint32_t> name);

}  // namespace host::snmp
