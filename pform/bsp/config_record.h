// The configuration record: the settings that are numbers or tables, kept as one file in flash.
//
// Modules read and change its fields in place, with no lock, and then call `appConfigStore`.
#pragma once

#include <array>
#include <cstdint>

#include "base/address.h"
#include "base/text.h"

namespace orv {

/// The values of `coding_type`.
enum CodingType : std::uint8_t {
  kCodingG723 = 1,
  kCodingG729A = 2,
  kCodingG711Ulaw = 3,
  kCodingG711Alaw = 4,
  kCodingG726 = 5,
};

struct WebAccount {
  base::FixedText<20> name;
  base::FixedText<20> password;
};

/// A static NAT mapping. Both texts are empty in a free entry.
struct NatPortMap {
  base::FixedText<16> address;
  base::FixedText<6> port;
};

struct DhcpReservation {
  std::uint8_t in_use = 0;
  base::FixedText<16> address;
  base::FixedText<13> mac;  ///< Twelve hexadecimal digits.
};

struct ConfigRecord {
  std::uint16_t magic = 0;
  std::uint8_t spy_level = 0;

  std::uint8_t coding_type = 0;
  std::uint8_t packet_time = 0;  ///< In milliseconds.
  // Each of these is 0 for off and 1 for on.
  std::uint8_t vad = 0;
  std::uint8_t cng = 0;
  std::uint8_t ec = 0;
  std::uint8_t agc = 0;  ///< An audio path's set-up also leaves its gain-control mode here.
  std::uint8_t nlp = 0;

  // Handset and hands-free, transmit and receive.
  std::uint8_t hs_txvol = 0;
  std::uint8_t hs_rxvol = 0;
  std::uint8_t hf_txvol = 0;
  std::uint8_t hf_rxvol = 0;

  WebAccount web_admin;
  WebAccount web_user;
  std::array<NatPortMap, 20> nat_tcp;
  std::array<NatPortMap, 20> nat_udp;
  std::array<DhcpReservation, 127> dhcp_reservations;

  // 1 is on, and every other value off. The defaults leave these two alone.
  std::uint8_t ipv6 = 0;
  std::uint8_t ipsec = 0;

  // Unused, but written back as they were read.
  std::array<std::uint8_t, 20497> reserved_middle{};
  std::array<std::uint8_t, 6001> reserved_end{};
};

extern ConfigRecord gw_config_record;

ConfigRecord* appConfig_get_config_record();

/// Puts the factory values into the record, without saving it, and into the three log settings of
/// the environment.
void appconfig_restore_defaults();

/// Saves the record, which takes a second or so of busy waiting under the flash lock. Returns 1, or
/// 0 when it is not in flash. Tasks only, as are the next two.
int appConfigStore();

/// Loads the record, rebuilding and saving one that is missing or damaged. Returns 0 when a rebuilt
/// record could not be saved.
int appConfigRestore();

/// Restores the defaults and saves them. Returns as `appConfigStore`.
int appConfig_FactorySet();

/// Asks for a cloned MAC address. There never is one: it returns 0 and leaves `mac` alone.
int appCheck_MacClone(base::MacAddress& mac);

}  // namespace orv
