// The cable, and another station that claims the telephone's address.
#include "tests/support/registered.h"

namespace tests {
namespace {

using lab::Port;
using testing::ElementsAre;
using testing::HasSubstr;

// Pulls and restores the LAN cable, and lets a foreign station claim the telephone's address, then
// checks the display, the console, the server's reports and the frames on the LAN. The conflict
// tests start the telephone with a known hardware address, open a capture and only then send the
// claim, because the announcements are recognised byte for byte and timed from that moment. The
// waits come in pairs, one just short of the expected moment and one just past it, to pin down
// when something happens.
class Link : public WithCallServer {
 protected:
  // The hardware address is set by hand because the expected announcement frame contains it.
  lab::Telephone& start_at_known_mac() {
    return start_registered(201, {.settings = {{"HWA_0", "00:E0:A6:01:02:03"}}});
  }

  // Broadcasts an ARP reply in which another station gives the telephone's address as its own,
  // with the same address as sender and target.
  static void claim_address(lab::Telephone& phone) {
    constexpr base::MacAddress kOther{{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
    phone.inject(Port::lan, to_frame(lab::Arp{.ethernet = {base::MacAddress::broadcast(), kOther},
                                              .operation = lab::Arp::Operation::reply,
                                              .sender_mac = kOther,
                                              .sender = address_of(201),
                                              .target = address_of(201)}));
  }

  /// To the nearest second.
  static std::vector<long> announcements(const lab::Capture& capture, lab::Time since) {
    lab::Frame expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xE0, 0xA6, 1,  2,
                           3,    8,    6,    0,    1,    8,    0,    6,    4,    0,  1,
                           0x00, 0xE0, 0xA6, 1,    2,    3,    192,  168,  100,  21, 0,
                           0,    0,    0,    0,    0,    192,  168,  100,  21};
    // The bytes listed make 42, and zeros fill the frame up to 60, the least length of an Ethernet
    // frame without its check sequence.
    expected.resize(60);
    std::vector<long> seconds;
    for (const auto& [at, bytes] : capture.frames()) {
      // Adding half a second before the whole division rounds to the nearest second: 4.6 s becomes
      // 5.1 s and counts as 5, and 5.4 s becomes 5.9 s and also counts as 5.
      if (bytes == expected) seconds.push_back((at - since + 500ms) / 1s);
    }
    return seconds;
  }
};

TEST_F(Link, AStartWithoutACableWaitsForOne) {
  lab::Telephone& phone = start(extension(201, {.lan_cable_in = false}));
  ASSERT_TRUE(comes_to_show(phone, "Check Lan Cable !!!"));
  lab.run(30s);
  EXPECT_THAT(phone.lcd(), ElementsAre("Check Lan Cable !!!", ""));

  phone.set_link(Port::lan, true);
  // The failed wait uses up its 990 ms, so together with the next line the message must come
  // between 0.99 s and 2.09 s after the cable goes in.
  EXPECT_FALSE(comes_to_show(phone, "NETWORK CONNECT", 990ms));
  EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT", 1100ms));
  EXPECT_TRUE(comes_to_register(201));
}

// Typed at the shell of a telephone that waits for its cable, the bring-up runs in each mode and
// answers 1, though no address came; it runs only once, and another call answers 0.
TEST_F(Link, TheShellBringsTheNetworkUpOnceInEachMode) {
  for (const char* mode : {"STATIC", "DHCP", "PPPD", "PPPS"}) {
    lab::Telephone& phone = start({.settings = {{"NETWORK_MODE", mode}}, .lan_cable_in = false});
    ASSERT_TRUE(comes_to_show(phone, "Check Lan Cable !!!")) << mode;
    // The bring-up may take long when no cable is there to bring an address, hence the wait of up
    // to 90 s.
    EXPECT_THAT(phone.shell("app_start_network_config", 90s), HasSubstr("value = 1 = 0x1")) << mode;
    EXPECT_THAT(phone.shell("app_start_network_config"),
                HasSubstr("[BOOTMSG] Network configuration already created.\nvalue = 0 = 0x0"))
        << mode;
    // Switched off so that the next mode starts with no other telephone running.
    phone.switch_off();
  }
}

TEST_F(Link, APulledCableIsShownWithinHalfASecondAndServiceReturnsWithIt) {
  lab::Telephone& phone = start_registered(201);
  phone.set_link(Port::lan, false);
  // Half a second, with 50 ms to spare.
  ASSERT_TRUE(comes_to_show(phone, "WAN DISCONNECT", 550ms));
  lab.run(3s);
  EXPECT_TRUE(phone.shows("WAN DISCONNECT"));

  phone.set_link(Port::lan, true);
  EXPECT_TRUE(lab.run_until([&] { return !phone.shows("WAN DISCONNECT"); }, 550ms));
  lab.run(30s);
  // A call to a second telephone is the proof of service: the display alone would not show that
  // signalling and media work again.
  lab::Telephone& other = start_registered(202);
  call(phone, 202, other);
}

TEST_F(Link, AConflictIsShownAnnouncedFourTimesAndThenOver) {
  lab::Telephone& phone = start_at_known_mac();
  const lab::Capture capture(lab.lan());
  const lab::Time claimed = lab.now();
  claim_address(phone);
  lab.run(1s);
  EXPECT_THAT(phone.lcd(), ElementsAre("IP CONFLICT", "1234:5678:9abc"));
  // The other station's address as reported, byte by byte as kept, and as shown.
  EXPECT_THAT(phone.console(), HasSubstr("IP Conflict : 12:34:56:78:9a:bc\n"
                                         "conflictMacAddress[0] = 0x12\n"
                                         "conflictMacAddress[1] = 0x34\n"
                                         "conflictMacAddress[2] = 0x56\n"
                                         "conflictMacAddress[3] = 0x78\n"
                                         "conflictMacAddress[4] = 0x9a\n"
                                         "conflictMacAddress[5] = 0xbc\n"
                                         "IP Conflict : 12:34:56:78:9a:bc\n"
                                         "IP Conflict : 1234:5678:9abc\n"));
  EXPECT_FALSE(phone.has_printed("Can not create ip_conflict_task"));
  EXPECT_THAT(phone.shell("kp_show_status 1"), HasSubstr("network_error   = 1\n"));

  // Earlier reports are dropped so that only those caused by the end of the conflict are counted
  // below.
  server.forget_reports();
  // One second has already passed since the claim, so the two waits put the end at about 25 s,
  // five seconds after the fourth announcement.
  EXPECT_FALSE(comes_to_print(phone, "IP conflict clear!!!", 23900ms));
  EXPECT_TRUE(comes_to_print(phone, "IP conflict clear!!!", 200ms));
  lab.run(100ms);
  EXPECT_THAT(phone.shell("kp_show_status 1"), HasSubstr("network_error   = 0\n"));
  // The server is told of a hook flash, as if the handset had been lifted and put back.
  const std::vector<lab::Report> events = server.reports(lab::kEventReport);
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].payload, (lab::Octets{1, 0}));
  EXPECT_EQ(events[1].payload, (lab::Octets{2, 0}));
  EXPECT_THAT(events[1].at - events[0].at, testing::AllOf(testing::Ge(20ms), testing::Le(40ms)));
  // Time for a fifth announcement to show itself if the conflict had not ended.
  lab.run(20s);
  EXPECT_THAT(announcements(capture, claimed), ElementsAre(5, 10, 15, 20));
}

// Cleared by hand, a conflict ends at once, with its announcements; with none, nothing happens.
TEST_F(Link, AConflictClearedByHandEndsAtOnce) {
  lab::Telephone& phone = start_at_known_mac();
  EXPECT_THAT(phone.shell("clean_conflict_flag"), HasSubstr("value = "));
  lab.run(1s);
  EXPECT_FALSE(phone.has_printed("IP CONFLICT RELEASE"));
  EXPECT_FALSE(phone.has_printed("IP conflict clear!!!"));

  const lab::Capture capture(lab.lan());
  const lab::Time claimed = lab.now();
  claim_address(phone);
  // Seven seconds let the first announcement out, at 5 s, and stop short of the second, at 10 s.
  lab.run(7s);
  EXPECT_THAT(phone.shell("get_conflict_flag"), HasSubstr("value = 1 "));
  phone.shell("clean_conflict_flag");
  EXPECT_TRUE(comes_to_print(phone, "### IP CONFLICT RELEASE\n", 200ms));
  EXPECT_TRUE(comes_to_print(phone, "IP conflict clear!!!\n", 500ms));
  EXPECT_THAT(phone.shell("get_conflict_flag"), HasSubstr("value = 0 "));
  // Longer than the rest of the series would have taken, so a single entry in the list means that
  // the series was stopped.
  lab.run(30s);
  EXPECT_THAT(announcements(capture, claimed), ElementsAre(5));
}

TEST_F(Link, ASecondClaimStartsTheCountAgain) {
  lab::Telephone& phone = start_at_known_mac();
  const lab::Capture capture(lab.lan());
  const lab::Time claimed = lab.now();
  claim_address(phone);
  lab.run(12s);
  claim_address(phone);
  lab.run(40s);
  // The second claim comes at 12 s, after the announcements at 5 and 10 s. Four more follow, at
  // 15, 20, 25 and 30 s: the count begins again but the five-second rhythm stays that of the first
  // claim.
  EXPECT_THAT(announcements(capture, claimed), ElementsAre(5, 10, 15, 20, 25, 30));
}

TEST_F(Link, AChangeOfAddressIsAnnouncedFiveSecondsBeforeTheReboot) {
  lab::Telephone& phone = start_registered(201);
  phone.shell("ppp_set_reboot_flag 1");
  // Stops 200 ms before the five seconds are up, while the notice still stands. The 300 ms after
  // it carry the clock past the reboot.
  lab.run(4800ms);
  EXPECT_THAT(phone.lcd(), ElementsAre("IP CHANGED.", "NOW REBOOT..."));
  lab.run(300ms);
  EXPECT_EQ(phone.history().resets.size(), 1U);
}

TEST_F(Link, KeysStillWorkAfterMoreRestartsOfTheMainTaskThanThereAreTimers) {
  lab::Telephone& phone = start_registered(201);
  // Any timer that a restart failed to give back would add up over 80 rounds until a new one could
  // not be had, which would show as "Failed" or as a dead keypad in the call below.
  for (int restart = 0; restart < 80; ++restart) phone.shell("cm_appmain_restart");
  EXPECT_FALSE(phone.has_printed("Failed"));
  lab::Telephone& other = start_registered(202);
  call(phone, 202, other);
}

}  // namespace
}  // namespace tests
