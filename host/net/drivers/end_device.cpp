// What the switch driver and the MAC drivers share: a device between a controller and the MUX.
#include "host/net/drivers/end_device.h"

#include "host/net/net_task.h"

namespace port {

using host::Controller;
using host::ethernet;
using host::EthernetFrame;
using host::Jack;

namespace {

EndDevice& device_of(Controller controller) {
  static std::array<EndDevice, 3> devices;
  return devices.at(static_cast<std::size_t>(controller));
}

std::uint32_t phy_status(Jack jack) {
  const host::Ethernet::Link link = ethernet().link(jack);
  return (link.up ? 0x80U : 0) | (link.fast ? 0x40U : 0) | (link.full_duplex ? 0x20U : 0);
}

}  // namespace

void EndDevice::power_off_all() {
  for (const auto controller : {Controller::mac0, Controller::mac1, Controller::switch_host_port}) {
    device_of(controller) = EndDevice{};
  }
}

EndDevice* EndDevice::load(Controller controller, base::MacAddress address, EndHooks hooks) {
  EndDevice& device = device_of(controller);
  if (device.loaded_) return nullptr;
  device.controller_ = controller;
  device.address_ = address;
  device.hooks_ = hooks;
  device.loaded_ = true;
  return &device;
}

EndDevice* EndDevice::loaded(Controller controller) {
  EndDevice& device = device_of(controller);
  return device.loaded_ ? &device : nullptr;
}

void EndDevice::start() {
  started_ = true;
  ethernet().start(controller_,
                   {.frame = std::bind_front(&EndDevice::take_from_hardware, this),
                    .link_changed = [this] { host::net::post([this] { report_links(); }); }});
  report_links();
}

void EndDevice::stop() {
  started_ = false;
  ethernet().stop(controller_);
}

void EndDevice::unload() {
  protocols.clear();
  ip_stack = nullptr;
  loaded_ = false;
}

bool EndDevice::can_send(base::Bytes frame) const {
  return started_ && EthernetFrame::parse(frame).has_value();
}

int EndDevice::send(base::Bytes frame) {
  if (!can_send(frame)) return host::net::fail(Errno::invalid);
  ++counters_.sent;
  ethernet().transmit(controller_, frame);
  return OK;
}

void EndDevice::take_from_hardware(base::Bytes bytes, Jack from) {
  const auto frame = EthernetFrame::parse(bytes);
  if (frame && !frame->destination.is_group() && frame->destination != address_) return;
  if (!frame || frames_waiting_ == kReceiveRing) {
    ++counters_.dropped;
    return;
  }
  ++frames_waiting_;
  host::net::post([this, from, copy = std::vector(bytes.begin(), bytes.end())] {
    --frames_waiting_;
    if (started_) receive(copy, from);
  });
}

void EndDevice::receive(base::Bytes bytes, Jack from) {
  ++counters_.received;
  EthernetFrame frame = *EthernetFrame::parse(bytes);
  if (frame.is_reserved() && hooks_.receive_reserved != nullptr) {
    hooks_.receive_reserved(bytes, from == Jack::lan ? kLanPortMask : kPcPortMask);
  }

  // The switch has judged the VLAN already. Behind a bare MAC, the telephone is in none.
  const bool in_a_vlan = frame.tag && frame.tag->vlan_id != 0;
  if (in_a_vlan && controller_ != Controller::switch_host_port) return;
  frame.tag.reset();
  std::vector<std::uint8_t> untagged = frame.bytes();
  if (hooks_.receive != nullptr && !hooks_.receive(this, untagged)) return;

  if (const auto bound = protocols.find(frame.ether_type); bound != protocols.end()) {
    bound->second(this, untagged);
  } else if (ip_stack) {
    ip_stack(untagged);
  }
}

void EndDevice::report_links() const {
  if (hooks_.phy_changed == nullptr) return;
  hooks_.phy_changed(phy_status(Jack::lan) | phy_status(Jack::pc) << 8U);
}

}  // namespace port
