// Reads and writes SNMP messages.
#include "host/net/snmp/message.h"

#include <array>

namespace host::snmp {
namespace {

using port::SnmpError;
using port::SnmpType;

std::optional<Binding> take_binding(base::Bytes& list) {
  auto pair = take_content(list, kSequence);
  if (!pair) return std::nullopt;
  auto name = take_name(*pair);
  const auto value = take_element(*pair);
  // An answer has to repeat the name.
  if (!name || !value || !pair->empty() || encode_name(*name).empty()) return std::nullopt;
  return Binding{std::move(*name), {value->whole.begin(), value->whole.end()}};
}

bool read_pdu(base::Bytes fields, Message& message) {
  for (std::int32_t* field : {&message.request_id, &message.error_status, &message.error_index}) {
    const auto number = take_integer(fields);
    if (!number) return false;
    *field = *number;
  }
  auto list = take_content(fields, kSequence);
  if (!list) return false;
  while (!list->empty()) {
    auto binding = take_binding(*list);
    if (!binding) return false;
    message.bindings.push_back(std::move(*binding));
  }
  return true;
}

}  // namespace

std::optional<Message> decode(base::Bytes datagram) {
  auto fields = take_content(datagram, kSequence);
  if (!fields) return std::nullopt;
  const auto number = take_integer(*fields);
  const auto community = take_content(*fields, kOctetString);
  const auto pdu = take_element(*fields);
  if (!number || !community || !pdu) return std::nullopt;
  const auto version = static_cast<Version>(*number);
  if (version != Version::v1 && version != Version::v2c) return std::nullopt;

  Message message{version, std::string(base::as_text(*community)), PduType{pdu->tag}};
  if (!read_pdu(pdu->content, message)) return std::nullopt;
  return message;
}

Octets encode(const Message& message) {
  Octets list;
  for (const Binding& binding : message.bindings) {
    const Octets pair = encode_element(kSequence, {encode_name(binding.name), binding.value});
    list.insert(list.end(), pair.begin(), pair.end());
  }
  const Octets pdu =
      encode_element(static_cast<std::uint8_t>(message.type),
                     {encode_integer(message.request_id), encode_integer(message.error_status),
                      encode_integer(message.error_index), encode_element(kSequence, {list})});
  const Octets community = encode_element(kOctetString, {base::as_bytes(message.community)});
  return encode_element(kSequence,
                        {encode_integer(static_cast<int>(message.version)), community, pdu});
}

SnmpError decode_value(base::Bytes encoded, SnmpType type, port::SnmpValue& value) {
  base::Bytes rest = encoded;
  const auto content = take_content(rest, static_cast<std::uint8_t>(type));
  if (!content) return SnmpError::wrongType;

  if (type == SnmpType::integer) {
    const auto number = take_integer(encoded);
    if (!number) return SnmpError::wrongValue;
    value.number = *number;
  } else if (type == SnmpType::ip_address) {
    if (content->size() != sizeof value.address.value) return SnmpError::wrongLength;
    value.address = base::Ipv4Address(base::ByteReader(*content).be32());
  } else {
    if (content->size() > decltype(value.text)::capacity()) return SnmpError::wrongLength;
    value.text = base::as_text(*content);
  }
  return SnmpError::noError;
}

Octets encode_value(SnmpType type, const port::SnmpValue& value) {
  if (type == SnmpType::integer) return encode_integer(value.number);
  const auto tag = static_cast<std::uint8_t>(type);
  if (type == SnmpType::octet_string) return encode_element(tag, {base::as_bytes(value.text)});
  std::array<std::uint8_t, sizeof value.address.value> address{};
  base::ByteWriter(address).be32(value.address.value);
  return encode_element(tag, {address});
}

}  // namespace host::snmp
