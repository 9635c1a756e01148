// The cables in the two Ethernet jacks. Each leads to a TAP device or to the control socket.
#pragma once

#include <array>
#include <optional>

#include "host/board/ethernet/ethernet.h"
#include "host/program/cables/pcap_file.h"
#include "host/program/cables/tap.h"
#include "host/program/device.h"

namespace host {

class Cables final : public Device {
 public:
  explicit Cables(const Start& start);
  ~Cables() override;

  bool on_link(EthernetPort port, bool up) override;
  bool on_frame(EthernetPort port, base::Bytes frame) override;
  void before_reset(ResetCause cause) override;

 private:
  [[nodiscard]] bool is_fitted(Jack jack) const { return jack == Jack::lan || has_pc_jack_; }
  std::optional<Tap>& tap(Jack jack) { return taps_.at(static_cast<std::size_t>(jack)); }
  void connect(Jack jack, const std::string& tap_name);
  void carry_in(Jack jack, base::Bytes frame);
  void carry_out(Jack jack, base::Bytes frame);

  bool has_pc_jack_;
  std::array<std::optional<Tap>, 2> taps_;
  std::optional<PcapFile> capture_;
};

}  // namespace host
