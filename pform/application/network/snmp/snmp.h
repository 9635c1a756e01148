// Management over SNMP: the telephone's MIB, its communities and its traps. Tasks only.
#pragma once

#include <array>
#include <cstdint>

namespace orv {

inline constexpr std::array<std::uint32_t, 10> objid_n_velmoraORV7700_mib{1, 3,     6, 1, 4,
                                                                          1, 99731, 4, 6, 301};

/// Starts the agent and attaches the MIB. Returns 0 or -1.
int usrSnmpCfgInit();

/// Returns 0 or -1.
int ORV7700_mib_attach();

/// Registers the two communities of the settings. Until then the agent answers nobody.
void init_community_name();

/// By their numbers in the MIB's group `status`.
enum class Trap : std::uint32_t { phoneConnect = 1, phoneDisconnect = 2, linkError = 3 };

/// Sends the trap to the address in TRAP_IP. Any other number sends nothing.
void orv7700_TrapSend(Trap kind);

}  // namespace orv
