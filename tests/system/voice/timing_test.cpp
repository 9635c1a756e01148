// When a call's voice packets leave, on the lab's clock.
#include "tests/support/voice.h"

namespace tests {
namespace {

class PacketTimes : public TwoVoices {};

// The shortest packet time that a call takes is 10 ms, one frame of the server's; each packet
// time gives its number of packets a second, evenly spaced, at both ends.
TEST_F(PacketTimes, EachPacketTimeFrom10msSendsItsPacketsThatFarApart) {
  for (const int packet_ms : {10, 20, 30}) {
    server.setup().voice = {.packet_ms = packet_ms};
    connect();
    lab.run(300ms);
    const lab::Capture capture(lab.lan());
    lab.run(1s);
    for (const auto& [from, to] : {std::pair{201, 202}, {202, 201}}) {
      const std::vector<MediaPacket> packets = sent_by(capture, from, {address_of(to), 9000});
      EXPECT_NEAR(packets.size(), 1000 / packet_ms, 1) << packet_ms << " from " << from;
      for (std::size_t i = 1; i < packets.size(); ++i) {
        EXPECT_NEAR((packets[i].at - packets[i - 1].at).count(), packet_ms, 2)
            << packet_ms << " from " << from << " packet " << i;
      }
    }
    hang_up();
    lab.run(500ms);
  }
}

}  // namespace
}  // namespace tests
