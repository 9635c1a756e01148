// The messages of SNMP versions 1 and 2c (RFC 1157, RFC 3416), and the values in them.
#pragma once

#include <string>

#include "host/net/snmp/ber.h"
#include "port/snmp.h"

namespace host::snmp {

/// What one Ethernet frame carries. The agent takes and sends nothing longer.
inline constexpr std::size_t kLargestMessage = 1472;

enum class Version { v1 = 0, v2c = 1 };

enum class PduType : std::uint8_t {
  get = 0xA0,
  get_next = 0xA1,
  response = 0xA2,
  set = 0xA3,
  get_bulk = 0xA5,
  trap = 0xA7,
};

/// What stands in place of a value in an answer of version 2c.
enum class Absence : std::uint8_t {
  noSuchObject = 0x80,
  noSuchInstance = 0x81,
  endOfMibView = 0x82,
};

struct Binding {
  Name name;
  /// One element, still encoded, so that an answer can repeat a value of any type.
  Octets value;
};

struct Message {
  Version version = Version::v2c;
  std::string community;
  PduType type = PduType::get;
  std::int32_t request_id = 0;
  std::int32_t error_status = 0;  ///< In a GET-BULK, the number of non-repeaters.
  std::int32_t error_index = 0;   ///< In a GET-BULK, the most repetitions.
  std::vector<Binding> bindings;
};

/// Takes any bytes. Nothing when they are malformed or of another version.
std::optional<Message> decode(base::Bytes datagram);
Octets encode(const Message& message);

/// Fills `value` from a binding's value, or says why that is not one of this type.
port::SnmpError decode_value(base::Bytes encoded, port::SnmpType type, port::SnmpValue& value);
Octets encode_value(port::SnmpType type, const port::SnmpValue& value);

}  // namespace host::snmp
