// The only file that sees Net-SNMP.
#include "host/net/snmp/ber.h"

// The library's headers work in this order only.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>
#include <net-snmp/library/asn1.h>
// clang-format on

#include <array>

namespace host::snmp {
namespace {

/// The library's readers change nothing, but do not say so.
u_char* readable(base::Bytes bytes) {
  return const_cast<u_char*>(bytes.data());
}

/// Runs one of the library's writers, which returns where it stopped, or null.
template <class Writer>
Octets written_by(Writer write) {
  constexpr std::size_t kLongestHeader = 4;
  constexpr std::size_t kLongestArc = 5;
  std::array<u_char, kLongestHeader + MAX_OID_LEN * kLongestArc> buffer{};
  std::size_t room = buffer.size();
  u_char* const end = write(buffer.data(), &room);
  return end == nullptr ? Octets{} : Octets(buffer.data(), end);
}

}  // namespace

std::optional<Element> take_element(base::Bytes& rest) {
  if (rest.empty()) return std::nullopt;
  std::size_t length = rest.size();
  u_char tag = 0;
  const u_char* const content = asn_parse_header(readable(rest), &length, &tag);
  if (content == nullptr) return std::nullopt;

  base::ByteReader reader(rest);
  const base::Bytes body = reader.skip(content - rest.data()).bytes(length);
  if (!reader.ok()) return std::nullopt;
  const Element element{tag, body, rest.first(reader.position())};
  rest = reader.rest();
  return element;
}

std::optional<base::Bytes> take_content(base::Bytes& rest, std::uint8_t tag) {
  const auto element = take_element(rest);
  if (!element || element->tag != tag) return std::nullopt;
  return element->content;
}

std::optional<std::int32_t> take_integer(base::Bytes& rest) {
  const auto element = take_element(rest);
  // The library would quietly cut a longer number to 32 bits.
  if (!element || element->content.size() > sizeof(std::int32_t)) return std::nullopt;
  std::size_t length = element->whole.size();
  u_char tag = 0;
  long number = 0;
  if (asn_parse_int(readable(element->whole), &length, &tag, &number, sizeof number) == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

std::optional<Name> take_name(base::Bytes& rest) {
  const auto element = take_element(rest);
  if (!element || element->content.empty()) return std::nullopt;
  std::size_t length = element->whole.size();
  u_char tag = 0;
  std::array<oid, MAX_OID_LEN> arcs{};
  std::size_t count = arcs.size();
  if (asn_parse_objid(readable(element->whole), &length, &tag, arcs.data(), &count) == nullptr) {
    return std::nullopt;
  }
  return Name(arcs.begin(), arcs.begin() + count);
}

Octets encode_element(std::uint8_t tag, std::initializer_list<base::Bytes> parts) {
  std::size_t length = 0;
  for (const base::Bytes part : parts) length += part.size();
  Octets element = written_by(
      [&](u_char* out, std::size_t* room) { return asn_build_header(out, room, tag, length); });
  for (const base::Bytes part : parts) element.insert(element.end(), part.begin(), part.end());
  return element;
}

Octets encode_integer(std::int32_t number) {
  return written_by([wide = long{number}](u_char* out, std::size_t* room) {
    return asn_build_int(out, room, ASN_INTEGER, &wide, sizeof wide);
  });
}

Octets encode_time_ticks(std::uint32_t ticks) {
  constexpr u_char kTimeTicks = 0x43;
  return written_by([wide = u_long{ticks}](u_char* out, std::size_t* room) {
    return asn_build_unsigned_int(out, room, kTimeTicks, &wide, sizeof wide);
  });
}

Octets encode_name(std::span<const std::uint32_t> name) {
  std::vector<oid> arcs(name.begin(), name.end());
  return written_by([&](u_char* out, std::size_t* room) {
    return asn_build_objid(out, room, ASN_OBJECT_ID, arcs.data(), arcs.size());
  });
}

}  // namespace host::snmp
