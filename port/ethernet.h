// The Ethernet drivers, and the MUX that joins them to the protocols above. Tasks only.
//
// A frame runs from its destination address to the end of its data, with no check sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/address.h"
#include "base/bytes.h"
#include "base/text.h"
#include "port/status.h"

namespace port {

/// The longest frame, with a VLAN tag.
inline constexpr std::size_t kMaxFrameSize = 1518;

/// A loaded driver. Every call refuses a null or unloaded one with ERROR.
class EndDevice;

/// A load routine is called twice. Given an empty text, it writes the device's name there and
/// returns null. Given "unit:load string", it returns the device, or null when it fails.
using EndInitText = base::FixedText<63>;
using EndLoadRoutine = EndDevice* (*)(EndInitText& text);

EndDevice* muxDevLoad(int unit, EndLoadRoutine load, std::string_view load_string = {});
/// Frames flow from now on.
int muxDevStart(EndDevice* device);
EndDevice* endFindByName(std::string_view name, int unit);

/// Hands the frames of one EtherType to `receive`, in "tNetTask", and not to the IP stack.
using MuxReceiver = void (*)(EndDevice* device, base::Bytes frame);
int muxBind(EndDevice* device, std::uint16_t ether_type, MuxReceiver receive);
int muxUnbind(EndDevice* device, std::uint16_t ether_type);

/// Sends a frame as it is, padded to the shortest that a cable carries. Never waits.
int endSend(EndDevice* device, base::Bytes frame);

/// What the board's own code adds to a driver. Any hook may be null. They run in "tNetTask".
struct EndHooks {
  /// Sees each frame, without its VLAN tag, before the protocols do, and may change it. Returns
  /// false to drop it.
  bool (*receive)(EndDevice* device, base::MutableBytes frame) = nullptr;
  /// Switch only. Sees each frame to a reserved group address (01:80:C2:00:00:0x) first, just as
  /// it arrived, with the mask of the port that it came by.
  void (*receive_reserved)(base::Bytes frame, unsigned port_mask) = nullptr;
  /// Switch only. Reports the links at the start and after each change: bit 7 LAN up, bit 6 at
  /// 100 Mbit/s, bit 5 full duplex; bits 15 to 13 the same for the PC port.
  void (*phy_changed)(std::uint32_t status) = nullptr;
};

/// The driver of the switch's host port.
EndDevice* eswLoad(base::MacAddress address, const EndHooks& hooks);
/// Sends out of the external ports in `port_mask`, whatever the switch's tables say.
int eswSendDirected(EndDevice* device, base::Bytes frame, unsigned port_mask);

/// The driver of MAC unit 0, on the LAN port, or unit 1, on the PC port.
EndDevice* cpmacLoad(int unit, base::MacAddress address, const EndHooks& hooks);
bool cpmacLinkUp(EndDevice* device);
/// Prints the driver's configuration on the console.
int cpmacShow(EndDevice* device);

/// The private flags of a MAC driver choose the speed and duplex of its link.
inline constexpr std::uint32_t kCpmacNegotiate = 0x80000;
inline constexpr std::uint32_t kCpmac10Half = 0x100000;
inline constexpr std::uint32_t kCpmac10Full = 0x200000;
inline constexpr std::uint32_t kCpmac100Half = 0x400000;
inline constexpr std::uint32_t kCpmac100Full = 0x800000;
/// Clears the flags that it comes with, so that the link is negotiated again.
inline constexpr std::uint32_t kCpmacClearFlags = 0x80000000;
int cpmacPrivateFlags(EndDevice* device, std::uint32_t flags);

/// Stops a driver and takes its interface away. `keep_alive` is called between the steps, for a
/// caller that has interrupts locked.
int endUnload(EndDevice* device, void (*keep_alive)());

}  // namespace port
