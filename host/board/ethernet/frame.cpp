// The header of an Ethernet frame, and its 802.1Q tag.
#include "host/board/ethernet/frame.h"

namespace host {
namespace {

// Converts between the bytes of a frame and its parts, in network byte order. `parse` and `bytes`
// mirror each other, except that the tag bit between priority and VLAN number is not kept: control
// word 0xB064 reads as priority 5, VLAN 100, and is written back as 0xA064.
constexpr std::uint16_t kTagType = 0x8100;
constexpr std::size_t kTagSize = 4;
constexpr int kPriorityShift = 13;
constexpr int kVlanIdMask = 0xFFF;

constexpr base::MacAddress kFirstReserved{{0x01, 0x80, 0xC2, 0x00, 0x00, 0x00}};
constexpr base::MacAddress kLastReserved{{0x01, 0x80, 0xC2, 0x00, 0x00, 0x0F}};

}  // namespace

std::optional<EthernetFrame> EthernetFrame::parse(base::Bytes bytes) {
  base::ByteReader in(bytes);
  EthernetFrame frame;
  frame.destination = {in.array<6>()};
  frame.source = {in.array<6>()};
  frame.ether_type = in.be16();
  if (frame.ether_type == kTagType) {
    const int control = in.be16();
    frame.tag = VlanTag{control >> kPriorityShift, control & kVlanIdMask};
    frame.ether_type = in.be16();
  }
  frame.payload = in.rest();
  // A read past the end shows up in `ok`, so one test here covers every field above. The payload
  // limit leaves out header and tag.
  if (!in.ok() || frame.payload.size() > kEthernetMtu) return std::nullopt;
  return frame;
}

std::vector<std::uint8_t> EthernetFrame::bytes() const {
  // Sized exactly in advance, since the writer fills this buffer and the tag adds 4 bytes only
  // when present.
  std::vector<std::uint8_t> frame(kEthernetHeaderSize + (tag ? kTagSize : 0) + payload.size());
  base::ByteWriter out(frame);
  out.bytes(destination.bytes).bytes(source.bytes);
  if (tag) {
    out.be16(kTagType);
    out.be16(static_cast<std::uint16_t>(tag->priority << kPriorityShift | tag->vlan_id));
  }
  out.be16(ether_type).bytes(payload);
  return frame;
}

bool EthernetFrame::is_reserved() const {
  return destination >= kFirstReserved && destination <= kLastReserved;
}

}  // namespace host
