// The kinds of row that the MIB's tables are made of.
#pragma once

#include <algorithm>

#include "pform/application/core/main_mcb.h"
#include "pform/bsp/config_record.h"
#include "pform/bsp/env/environment.h"
#include "port/snmp.h"

namespace orv::mib {

using port::MibObject;
using port::SnmpError;
using port::SnmpType;
using port::SnmpValue;

/// The name of a setting, as a template's argument.
template <std::size_t Size>
struct Setting {
  constexpr Setting(const char (&text)[Size]) { std::ranges::copy(text, name); }
  char name[Size]{};
};

template <int Least, int Most>
SnmpError in_range(const SnmpValue& value) {
  return value.number >= Least && value.number <= Most ? SnmpError::noError : SnmpError::wrongValue;
}

template <std::size_t Longest>
SnmpError storable_text(const SnmpValue& value) {
  if (value.text.size() > Longest) return SnmpError::wrongLength;
  // In flash a NUL ends the value.
  const bool has_nul = value.text.view().find('\0') != std::string_view::npos;
  return has_nul ? SnmpError::wrongValue : SnmpError::noError;
}

template <int Number>
SnmpValue always() {
  return {.number = Number};
}

/// An address that is missing or malformed reads as 255.255.255.255.
inline SnmpValue address_value(std::optional<base::Ipv4Address> address) {
  return {.address = address.value_or(base::Ipv4Address::broadcast())};
}

template <Setting Key>
constexpr MibObject address_setting(std::uint32_t number) {
  return {number, SnmpType::ip_address, [] { return address_value(env_address(Key.name)); },
          [](const SnmpValue& /*any*/) { return SnmpError::noError; },
          [](const SnmpValue& value) { return env_set_address(Key.name, value.address) == 0; }};
}

/// It can be written, and reads as an empty text.
template <Setting Key, std::size_t Longest>
constexpr MibObject password_setting(std::uint32_t number) {
  return {number, SnmpType::octet_string, [] { return SnmpValue{}; }, storable_text<Longest>,
          [](const SnmpValue& value) { return sys_setenv(Key.name, value.text) == 0; }};
}

template <Setting Key, std::size_t Longest>
constexpr MibObject text_setting(std::uint32_t number) {
  MibObject object = password_setting<Key, Longest>(number);
  object.get = [] { return SnmpValue{.text = env_text(Key.name).view().substr(0, Longest)}; };
  return object;
}

/// Its group saves the record.
template <std::uint8_t ConfigRecord::*Field, int Most>
constexpr MibObject record_byte(std::uint32_t number) {
  return {number, SnmpType::integer, [] { return SnmpValue{.number = gw_config_record.*Field}; },
          in_range<0, Most>,
          [](const SnmpValue& value) {
            gw_config_record.*Field = static_cast<std::uint8_t>(value.number);
            return true;
          }};
}

template <std::uint16_t app_channel_rec::*Field>
constexpr MibObject volume_word(std::uint32_t number) {
  return {number, SnmpType::integer,
          [] { return SnmpValue{.number = main_mcb.channels[0].*Field}; }};
}

}  // namespace orv::mib
