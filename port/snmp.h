// The SNMP agent: versions 1 and 2c on UDP port 161, for subtrees of scalar objects. Tasks only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/address.h"
#include "base/bytes.h"
#include "base/text.h"
#include "port/status.h"

namespace port {

using Oid = std::span<const std::uint32_t>;

/// By their tags on the wire.
enum class SnmpType : std::uint8_t { integer = 0x02, octet_string = 0x04, ip_address = 0x40 };

/// By their numbers on the wire. The agent translates for a manager that speaks version 1.
enum class SnmpError {
  noError = 0,
  tooBig = 1,
  noSuchName = 2,
  badValue = 3,
  genErr = 5,
  noAccess = 6,
  wrongType = 7,
  wrongLength = 8,
  wrongValue = 10,
  commitFailed = 14,
  notWritable = 17,
};

/// Only the field of the object's type has a meaning.
struct SnmpValue {
  std::int32_t number = 0;
  base::Ipv4Address address{};
  base::FixedText<255> text{};
};

/// A scalar, with the single instance 0. Its routines run in the agent's task, and may wait.
struct MibObject {
  std::uint32_t number;
  SnmpType type;
  SnmpValue (*get)();
  /// Judges a value of the right type, and changes nothing. Null for a read-only object.
  SnmpError (*test)(const SnmpValue& value) = nullptr;
  /// For the group's `set` to call. Returns false when the value could not be stored.
  bool (*set)(const SnmpValue& value) = nullptr;
};

struct MibWrite {
  const MibObject* object;
  SnmpValue value;
};

struct MibGroup {
  std::uint32_t number;
  std::span<const MibObject> objects;
  /// Called once every variable of a request has passed its test, with those of this group in the
  /// request's order. Returns how many were stored before one failed. Groups take their turns by
  /// number, and none after a failure. Null for a group that is all read-only.
  std::size_t (*set)(std::span<const MibWrite> writes) = nullptr;
};

enum class SnmpAccess { read_only = 1, read_write = 2 };

/// Opens the agent's port. It knows no community yet, and so answers nobody.
int initSnmpd();
/// Starts the agent's task, "tSnmpd".
int initStartSnmpd();

/// Adds a subtree, whose tables must stay for ever. Returns ERROR when an object is there already.
int Add_Node_From_Root(Oid root, std::span<const MibGroup> groups);

/// A community sees every object. Registering it again changes its access. An empty name is
/// refused.
int communityStringRegister(std::string_view name, SnmpAccess access);
/// Returns ERROR when there is no such community with that access.
int communityStringDeregister(std::string_view name, SnmpAccess access);

/// An SNMPv2-Trap with its two obligatory variables, sysUpTime.0 and snmpTrapOID.0.
struct SnmpTrap {
  std::string_view community;
  std::int32_t request_id;
  std::uint32_t time_ticks;
  Oid identifier;
};

/// Returns the length of the message, or 0 when it does not fit.
std::size_t SNMP_Encode_Packet(const SnmpTrap& trap, base::MutableBytes buffer);

}  // namespace port
