// The web pages in a real browser.
#include "tests/support/interop_test.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using RealBrowser = InteropTest;

// Changes a transmit gain through the telephone's web pages with a scripted browser, and proves by
// two calls that the change reaches the voice. level_of_a_call orders a short mu-law call and
// measures the last packet that the far end got, before and after the browser sets hf_tx_dg from 0
// to -24. The server runs no calls, so the test sends the media orders itself.
TEST_F(RealBrowser, LogsInAndChangesAGainWhichTheNextCallHas) {
  constexpr int kHertz = 700;
  join_lab_lan();
  lab::IpHost host(lab.lan(), kServerAddress);
  lab::CallServer server(host, {.runs_calls = false});
  const FarEnd far_end(lab.lan(), 240);
  lab::TelephoneSetup setup = extension(201);
  const Ears ears(lab, setup, "phone", kHertz);
  lab::Telephone& phone = start(setup);
  ASSERT_TRUE(lab.run_until([&] { return server.has_registered("201"); }, 30s));
  phone.shell("vxhttp");

  // The mean of the magnitudes in the mu-law packets of a call, on which 16 is about 6 dB.
  const auto level_of_a_call = [&] {
    server.send(address_of(201), lab::order::voice_values(20));
    server.send(address_of(201),
                lab::order::start_media(lab::Dialect::kp, {.codec = lab::Codec::g711_ulaw},
                                        far_end.endpoint(), {}, {}));
    lab.run(1s);
    const base::Bytes packet = far_end.rtp.at(far_end.rtp.size() - 1).bytes;
    double sum = 0;
    // The first 12 bytes are the RTP header. Mu-law stores its bits inverted, with the sign on
    // top: 0xFF and 0x7F both count 0, and 0x80 counts 127, the loudest.
    for (const std::uint8_t code : packet.subspan(12)) sum += 0x7F - (code & 0x7F);
    server.send(address_of(201), lab::order::stop_media());
    lab.run(200ms);
    return sum / static_cast<double>(packet.size() - 12);
  };
  const double before = level_of_a_call();

  Peer& browser =
      spawn(lan, "/usr/bin/python3 " TESTS_FOLDER
                 "/interop/browser.py http://192.168.100.21:8080/ admin tovel hf_tx_dg -24 " +
                     lab.folder().string());
  ASSERT_TRUE(ends_well(browser, 60s));
  EXPECT_THAT(browser.output(), AllOf(HasSubstr("asked to log in"), HasSubstr("PHONE NUMBER\t201"),
                                      HasSubstr("title image: True"),
                                      HasSubstr("inputs: 172\nbefore: 0\nafter: -24\n")));
  const double after = level_of_a_call();
  // Sixteen steps are one mu-law segment, so the call must be at least about 6 dB quieter. The
  // lower bound catches a gain that mutes the voice.
  EXPECT_LT(after, before - 16);
  EXPECT_GT(after, 16) << "quieter, but not silent";
}

}  // namespace
}  // namespace tests
