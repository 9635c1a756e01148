// The settings that must not be shown, and the built-in values of those that have one.
#pragma once

#include <string>
#include <string_view>

#include "pform/bsp/env/environment.h"

namespace orv {

/// Each is the setting of the same name.
enum class Secret {
  SHELL_USER,
  SHELL_PASS,  ///< A `crypt` hash. The built-in one matches no password.
  BOOTLINE_PASS,
  SRTP_WRAP_KEY,
  UPLD_USER,
  UPLD_PASS,
  SNMP_RO_COMMUNITY,
  SNMP_RW_COMMUNITY,
  IPSEC_PSK,
  IPSEC_NULL_PSK,
  IPSEC_MANUAL_KEY,
};

/// The setting, or its built-in value when it is absent. Tasks only.
EnvValue env_secret(Secret secret);

inline constexpr std::string_view kMaskedValue = "********";

/// Whether the setting is one of the above, or an account's password.
bool env_is_secret(std::string_view name);

/// What may be printed of a setting: `kMaskedValue` for a secret, a boot line with its password
/// masked, and any other value as it is.
std::string env_masked(std::string_view name, std::string_view value);

}  // namespace orv
