// The header of an Ethernet frame, and its 802.1Q tag.
#pragma once

#include <optional>
#include <vector>

#include "base/address.h"
#include "base/bytes.h"

namespace host {

inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::size_t kEthernetMtu = 1500;
inline constexpr std::size_t kShortestFrame = 60;

struct VlanTag {
  int priority = 0;
  /// 0 in a tag that only gives a priority.
  int vlan_id = 0;
};

/// A frame taken apart. The payload lies in the bytes that it was read from.
struct EthernetFrame {
  base::MacAddress destination;
  base::MacAddress source;
  std::optional<VlanTag> tag;
  std::uint16_t ether_type = 0;
  base::Bytes payload;

  /// Nothing for a frame that ends inside its header, or is too long.
  static std::optional<EthernetFrame> parse(base::Bytes bytes);

  [[nodiscard]] std::vector<std::uint8_t> bytes() const;

  /// To one of the sixteen group addresses that a bridge does not pass on.
  [[nodiscard]] bool is_reserved() const;
};

}  // namespace host
