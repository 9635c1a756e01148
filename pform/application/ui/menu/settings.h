// The settings as the menus show and store them, and the factory reset. Tasks only.
//
// A missing setting shows as an empty text. Storing returns the result of `sys_setenv`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "pform/bsp/env/environment.h"

namespace orv {

/// Something that a menu edits.
struct MenuValue {
  EnvValue (*show)();
  int (*set)(std::string_view text);
};

template <std::size_t N>
struct SettingName {
  constexpr SettingName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N]{};
};

/// A setting that is stored as it was entered: `kSetting<"TOS_VALUE">`.
template <SettingName Name>
inline constexpr MenuValue kSetting{
    [] { return env_text(Name.text); },
    [](std::string_view text) { return sys_setenv(Name.text, text); }};

/// In the mode DHCP, the netmask and the gateway show as their factory values.
EnvValue show_ip_addr();
EnvValue show_netmask();
EnvValue show_gateway();
/// These take a valid address. They drop its leading zeros, and rewrite the boot lines.
int set_ip_addr(std::string_view text);
int set_netmask(std::string_view text);
int set_gateway(std::string_view text);

inline constexpr MenuValue kOwnAddress{show_ip_addr, set_ip_addr};
inline constexpr MenuValue kNetmask{show_netmask, set_netmask};
inline constexpr MenuValue kGateway{show_gateway, set_gateway};

/// Each stores NETWORK_MODE, and PNP_ENABLE with it.
void choose_static_address();
void choose_dhcp();
void choose_pppoe();
void choose_plug_and_play();

/// A version reads "01.02(date)".
EnvValue get_versioninfo_bootrom();
EnvValue get_versioninfo_dsp();
EnvValue get_versioninfo_hw();
EnvValue get_macaddrinfo();

/// The version of the running bank, and the name of the network mode, as the menu shows them:
/// empty for an IMAGE_INDEX or a NETWORK_MODE that has none.
EnvValue running_version();
EnvValue network_mode_name();

/// The same for a developer, each in a text of its own that an unknown setting leaves as the last
/// call made it.
EnvValue get_versioninfo_sw();
EnvValue get_netmodeinfo();

/// Puts the user's settings and the configuration record back as they left the factory, for the
/// next start. The MAC address, the board's types and the images stay. It takes some seconds.
void menu_factory_reset();

}  // namespace orv
