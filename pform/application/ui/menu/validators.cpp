// The tests on typed values.
#include "pform/application/ui/menu/validators.h"

#include <cstdint>
#include <optional>

#include "base/address.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr int kLastVlanId = 4094;
constexpr int kLastPriority = 7;
constexpr int kTooLarge = INT32_MAX;

/// Takes the next number off the text. One that does not fit an int is `kTooLarge`.
std::optional<int> take_number(std::string_view& text) {
  text = base::trim(text);
  int number = kTooLarge;
  const char* const end = std::from_chars(text.data(), text.data() + text.size(), number).ptr;
  if (end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

bool within(std::optional<int> number, int low, int high) {
  return number && *number >= low && *number <= high;
}

bool begins_within(std::string_view text, int low, int high) {
  return within(take_number(text).value_or(0), low, high);
}

}  // namespace

bool ip_valid(std::string_view text) {
  return base::Ipv4Address::parse(text).has_value();
}

base::FixedText<15> ip_check(std::string_view text) {
  return base::Ipv4Address::parse(text).value_or(base::Ipv4Address{}).text();
}

bool on_off_valid(std::string_view text) {
  return begins_within(text, 0, 1);
}

bool vlan_id_valid(std::string_view text) {
  return begins_within(text, 2, kLastVlanId);
}

bool vlan_priority_valid(std::string_view text) {
  return begins_within(text, 0, kLastPriority);
}

bool index_valid(std::string_view text) {
  return begins_within(text, 1, 4);
}

bool tos_valid(std::string_view text) {
  return within(take_number(text), 0, UINT8_MAX);
}

bool vlan_valid(std::string_view text) {
  const auto length = static_cast<int>(text.size());
  port::printf("Vlan_Value = %.*s\n", length, text.data());
  const auto id = take_number(text);
  const auto priority = take_number(text);
  const auto tag = take_number(text);
  port::printf("vlan_check before: id = %d, pri = %d, tag = %d\n", id.value_or(0),
               priority.value_or(0), tag.value_or(0));
  port::printf("vlan_valid, len = %d\n", length);
  if (!within(id, 1, kLastVlanId) || !within(priority, 0, kLastPriority) || !tag) return false;
  port::printf("vlan_check: id = %d, pri = %d, tag = %d\n", *id, *priority, *tag);
  return true;
}

bool aom_port_valid(std::string_view text) {
  port::printf("aom_port = %.*s\n", static_cast<int>(text.size()), text.data());
  return text.size() == 8 && base::parse_number<std::uint32_t>(text, 16).has_value();
}

SHELL_ROUTINE(ip_valid);
SHELL_ROUTINE(ip_check);

}  // namespace orv
