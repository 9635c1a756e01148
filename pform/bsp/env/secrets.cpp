// The settings that must not be shown, and the built-in values of those that have one.
#include "pform/bsp/env/secrets.h"

#include <algorithm>

namespace orv {
namespace {

struct BuiltIn {
  Secret secret;
  std::string_view name;
  std::string_view value;
};

constexpr BuiltIn kBuiltIn[] = {
    {Secret::SHELL_USER, "SHELL_USER", "jq"},
    {Secret::SHELL_PASS, "SHELL_PASS", "RdcwTmuaP"},
    {Secret::BOOTLINE_PASS, "BOOTLINE_PASS", "pelko"},
    {Secret::SRTP_WRAP_KEY, "SRTP_WRAP_KEY", "PRQk7"},
    {Secret::UPLD_USER, "UPLD_USER", "jq"},
    {Secret::UPLD_PASS, "UPLD_PASS", "mxlorpade"},
    {Secret::SNMP_RO_COMMUNITY, "SNMP_RO_COMMUNITY", "jq"},
    {Secret::SNMP_RW_COMMUNITY, "SNMP_RW_COMMUNITY", "mxlorpade"},
    {Secret::IPSEC_PSK, "IPSEC_PSK", "plomberuxy"},
    {Secret::IPSEC_NULL_PSK, "IPSEC_NULL_PSK", "gravelfonda"},
    {Secret::IPSEC_MANUAL_KEY, "IPSEC_MANUAL_KEY", "9b1e4c7a0d3f6a2e8c5b1d7f3a9e0c4b"},
};

/// As in PHONE_PASS_2, ADSL_PASS, HOTDESK_PW and 8021X_PWD.
constexpr std::string_view kPasswordMarks[] = {"_PASS", "_PW"};

constexpr std::string_view kBootLinePrefix = "BLINE_";
constexpr std::string_view kPasswordField = "pw=";

std::string masked_boot_line(std::string_view line) {
  std::string shown;
  for (std::size_t field = line.find(kPasswordField); field != std::string_view::npos;
       field = line.find(kPasswordField)) {
    shown.append(line.substr(0, field)).append(kPasswordField).append(kMaskedValue);
    line.remove_prefix(std::min(line.find_first_of(" \t", field), line.size()));
  }
  return shown.append(line);
}

}  // namespace

EnvValue env_secret(Secret secret) {
  const BuiltIn& row = *std::ranges::find(kBuiltIn, secret, &BuiltIn::secret);
  return env_text(row.name, row.value);
}

bool env_is_secret(std::string_view name) {
  const auto in_name = [name](std::string_view mark) {
    return name.find(mark) != std::string_view::npos;
  };
  return std::ranges::find(kBuiltIn, name, &BuiltIn::name) != std::end(kBuiltIn) ||
         std::ranges::any_of(kPasswordMarks, in_name);
}

std::string env_masked(std::string_view name, std::string_view value) {
  if (env_is_secret(name)) return std::string(kMaskedValue);
  return name.starts_with(kBootLinePrefix) ? masked_boot_line(value) : std::string(value);
}

}  // namespace orv
