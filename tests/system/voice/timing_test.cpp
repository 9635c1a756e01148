// When a call's voice packets leave, on the lab's clock.
#include "tests/support/voice.h"

namespace tests {
namespace {

class PacketTimes : public TwoVoices {};

// The shortest packet time that a call takes is 10 ms, one frame of the server's; each packet
// time that the codec accepts gives its number of packets a second, evenly spaced, at both ends,
// and one that it does not accept gives the codec's default.
TEST_F(PacketTimes, EachPacketTimeFrom10msSendsItsPacketsThatFarApart) {
  const struct {
    lab::Codec codec;
    int asked_ms;
    int sent_ms;
  } cases[] = {
      {lab::Codec::g711_ulaw, 10, 10}, {lab::Codec::g711_ulaw, 20, 20},
      {lab::Codec::g711_alaw, 30, 30}, {lab::Codec::g711_ulaw, 40, 20},
      {lab::Codec::g729a, 10, 10},     {lab::Codec::g729a, 40, 40},
  };
  for (const auto& [codec, asked_ms, sent_ms] : cases) {
    server.setup().voice = {.codec = codec, .packet_ms = asked_ms};
    connect();
    lab.run(300ms);
    const lab::Capture capture(lab.lan());
    lab.run(1200ms);
    for (const auto& [from, to] : {std::pair{201, 202}, {202, 201}}) {
      const std::vector<MediaPacket> packets = sent_by(capture, from, {address_of(to), 9000});
      EXPECT_NEAR(packets.size(), 1200 / sent_ms, 1) << asked_ms << " from " << from;
      for (std::size_t i = 1; i < packets.size(); ++i) {
        EXPECT_NEAR((packets[i].at - packets[i - 1].at).count(), sent_ms, 2)
            << asked_ms << " from " << from << " packet " << i;
      }
    }
    hang_up();
    lab.run(500ms);
  }
}

}  // namespace
}  // namespace tests
