// The server's orders show on the display and the lamps.
#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using namespace lab::order;

class Driven : public Registered {
 protected:
  explicit Driven(const lab::CallServerSetup& setup) : Registered(setup) {
    server.setup().runs_calls = false;
  }

  void display(const std::string& stream) { order(normal(19, "00" + stream)); }
  std::string line(std::size_t index) { return phone().lcd().at(index); }

  /// The colours that a lamp takes in that time, and the time between its last two changes.
  std::pair<std::set<int>, lab::Time> watch(const std::string& lamp, lab::Time duration) {
    auto& changes = phone().history().lamps[lamp];
    changes.clear();
    std::set<int> colours{phone().lamp(lamp)};
    lab.run(duration);
    for (const auto& change : changes) colours.insert(change.value);
    return {colours, changes.size() < 2 ? 0ms : changes.back().at - changes.rbegin()[1].at};
  }
};

using Orders = InEachDialect<Driven>;
using KpOrders = In<Driven, Dialect::kp>;
using HxrOrders = In<Driven, Dialect::hxr>;
INSTANTIATE_TEST_SUITE_P(Both, Orders, kDialects, dialect_name);

TEST_P(Orders, DisplayStreamsWriteMoveShiftAndClear) {
  const struct {
    std::string stream;
    const char *first, *second;
  } steps[] = {
      {"01 0805'HELLO' 00", "HELLO", ""},
      {"1d12 0805'WORLD' 1d07 1e02'!?' 00", "HELLO  !?", "  WORLD"},
      {"02 0804'ABCD'", "ABCD", "  WORLD"},
      {"0601", "ACD", "  WORLD"},
      {"0701", "ACCD", "  WORLD"},
      {"03", "ACCD", ""},
      // The cursor's and the controller's modes take one byte, and an empty text two.
      {"01 04 05 09 15 17 1c 0800 0802'ON'", "ON", ""},
      // These end a stream.
      {"16 01", "ON", ""},
      {"20 01", "ON", ""},
      {"00 01", "ON", ""},
      // A text takes its declared length, whatever it holds.
      {"01 0805'AB'00'CD' 0801'E'", "ABE", ""},
      {"01 0828'" + std::string(40, ' ') + "' 1d10 0804'NEXT'", "", "NEXT"},
      // The last command may begin at byte 80, and none after that.
      {"01 1f4c" + zeros(76) + "0802'80' 0802'84'", "80", ""},
  };
  for (const auto& step : steps) {
    display(step.stream);
    EXPECT_THAT(phone().lcd(), ElementsAre(step.first, step.second)) << step.stream;
  }
}

TEST_P(Orders, TheClockIsSetCorrectedAndSwitched) {
  display("01 1f06'15 JAN'");
  order({normal(15, "0000 01 0f 01 0f 1e 00 18"), switches({kClock24, kClockOn})});
  EXPECT_TRUE(comes_to_show(phone(), "15 JAN       15:30", 2s));
  EXPECT_TRUE(comes_to_show(phone(), "15:31", 61s));

  order({normal(15, "0000 01 0f 01 15 05 00 18"), switches({kClock12})});
  EXPECT_TRUE(comes_to_show(phone(), "09:05", 2s));

  // Eight switches are too many.
  order(normal(18, "00 08 0f0f0f0f0f0f0f0f"));
  EXPECT_TRUE(comes_to_show(phone(), "09:06", 61s));
  order(switches({kClockOff}));
  EXPECT_FALSE(comes_to_show(phone(), "09:07", 70s));
}

// Only the first date after the start sets the system clock, by which the trace tells the time;
// a later one corrects the display alone.
TEST_P(Orders, OnlyTheFirstDateSetsTheClockOfTheTrace) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  const auto traced_after = [&](const char* date) {
    order(normal(15, date));
    phone().history().console.clear();
    phone().press("5");
    lab.run(200ms);
    return phone().console();
  };
  EXPECT_THAT(traced_after("0000 01 0f 01 0f 1e 00 18"),
              testing::ContainsRegex("\n15:30:0[0-9]\\["));
  EXPECT_THAT(traced_after("0000 01 0f 01 15 05 00 18"),
              testing::ContainsRegex("\n15:30:0[0-9]\\["));
}

TEST_P(Orders, TheTerminalSetUpPlacesTheClockAndTheDuration) {
  display("01 1f03'MON'");
  order({normal(15, "0000 01 0f 01 0f 1e 00 18"), normal(25, zeros(18) + "09 00 00 00 13 00 00 02"),
         switches({kClockOn}), start_duration()});
  ASSERT_TRUE(comes_to_show(phone(), "15:30", 2s));
  EXPECT_EQ(line(0), "  MON          15:30");
  EXPECT_THAT(line(1), testing::StartsWith("   00:0"));

  // Clock mode 8, and only it, asks for the 12-hour clock.
  order(normal(25, zeros(18) + "08 01 00 00 13 00 00 02"));
  EXPECT_TRUE(comes_to_show(phone(), "03:30", 2s));
}

// The terminal set-up gives channel 0 its side tone, ring and off-hook ring steps and its ring
// sound.
TEST_P(Orders, TheTerminalSetUpSetsTheChannelsSteps) {
  Octets setup(26);
  setup[1] = 5;   // side tone
  setup[3] = 6;   // ring
  setup[15] = 9;  // ring sound
  setup[23] = 2;  // off-hook ring
  phone().history().console.clear();
  order({lab::kNormal, 25, setup});
  EXPECT_TRUE(phone().has_printed("####### ring freq = 9\n"));
  const std::string listing = phone().shell(R"(dbgcmd "show kp")");
  for (const char* line :
       {"show kp     ring_vol       :  6\n", "show kp     ring_freq      :  9\n",
        "show kp     side_vol       :  5\n", "show kp     off_ring_vol   :  2\n"}) {
    EXPECT_THAT(listing, testing::HasSubstr(line));
  }
}

// The volume order takes a ring or off-hook ring step of 0 to 7, and ignores a larger one.
TEST_P(Orders, TheVolumeOrderTakesRingStepsUpToSevenAndIgnoresLargerOnes) {
  constexpr std::uint8_t kOffHookRingVolume = 13;
  const struct {
    std::uint8_t given;
    int kept;
  } steps[] = {{0, 0}, {7, 7}, {8, 7}, {2, 2}, {255, 2}};
  for (const auto& [given, kept] : steps) {
    order({volume(kRingVolume, given), volume(kOffHookRingVolume, given)});
    const std::string listing = phone().shell(R"(dbgcmd "show kp")");
    for (const std::string item : {"ring_vol       :  ", "off_ring_vol   :  "}) {
      EXPECT_THAT(listing, testing::HasSubstr("show kp     " + item + std::to_string(kept) + "\n"))
          << item << int{given};
    }
  }
}

// The voice values give each ring step its own volume; a step given 0xFF keeps the one it had.
TEST_P(Orders, TheVoiceValuesGiveEachRingStepItsVolumeOrKeepIt) {
  constexpr std::uint8_t kKeep = 0xFF;
  constexpr std::array<int, 8> kBefore{0, 1, 3, 4, 5, 6, 7, 9};
  constexpr std::array<std::uint8_t, 8> kGiven{21, 12, 2, kKeep, 40, 8, 17, 30};
  constexpr std::size_t kRingVolumes = 19;
  lab::Order values = voice_values(20);
  std::ranges::copy(kGiven, values.payload.begin() + kRingVolumes);
  order(values);
  for (std::size_t step = 0; step < kGiven.size(); ++step) {
    Octets setup(26);
    setup[3] = static_cast<std::uint8_t>(step);
    phone().history().console.clear();
    order({{lab::kNormal, 25, setup}, ring(1)});
    const int volume = kGiven[step] == kKeep ? kBefore[step] : kGiven[step];
    EXPECT_TRUE(phone().has_printed("kp_gen_ring_on... ring_volume = " + std::to_string(step) +
                                    ", actual_vol = " + std::to_string(volume) + "\n"))
        << "step " << step;
    order(ring(0));
  }
}

// The ring beside a call: an off-hook ring, but in HXR during a call a second ring of its own.
TEST_P(Orders, TheRingBesideACallIsASecondRingInHxrAlone) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  const auto traced = [&](const lab::Order& ring, const std::string& text) {
    phone().history().console.clear();
    order(ring);
    lab.run(200ms);
    return phone().has_printed(text);
  };
  const lab::Order beside = normal(22, "00 05");
  EXPECT_TRUE(traced(normal(24, "00 03"), "DSPAPI:TCID(0) RING ON = 2."));
  EXPECT_FALSE(phone().has_printed("multi ring generated"));
  order(normal(24, "00 00"));
  EXPECT_TRUE(traced(beside, "DSPAPI:TCID(0) OFFHOOK RING ON = 5."));
  order(lab::order::start_media(server.setup().dialect, {}, {kServerAddress, 9100}));
  if (is_kp()) {
    EXPECT_TRUE(traced(beside, "DSPAPI:TCID(0) OFFHOOK RING ON = 5."));
  } else {
    EXPECT_TRUE(traced(beside, "DSPAPI:TCID(1) RING ON = 13."));
    EXPECT_TRUE(phone().has_printed("multi ring generated...\n"));
    // The end of the ring ends the second one too.
    EXPECT_TRUE(traced(normal(24, "00 00"), "DSPAPI:TCID(1) RING OFF."));
    EXPECT_TRUE(phone().has_printed("DSPAPI:TCID(0) RING OFF."));
  }
  // There are sixteen ring patterns.
  EXPECT_TRUE(traced(normal(24, "00 10"), "RING ON = 15."));
  EXPECT_FALSE(traced(normal(24, "00 11"), "RING ON"));
}

TEST_P(Orders, TheDurationCountsFromWhereItIsToldAndStops) {
  display("01");
  order({place_duration(0x14), normal(16, "00 00 12 58")});
  EXPECT_TRUE(comes_to_show(phone(), "    13:02", 4s));
  order(start_duration());
  EXPECT_TRUE(comes_to_show(phone(), "    00:03", 3s));
  order(stop_duration());
  EXPECT_FALSE(comes_to_show(phone(), "00:05", 5s));
}

TEST_P(Orders, OnlyHxrDrawsTheVolumeBar) {
  order({show("First", "Second"), volume(kHandsetVolume, 2)});
  EXPECT_EQ(line(1), is_kp() ? "Second" : "L>>>_____H");
  lab.run(1s);
  EXPECT_EQ(line(1), "Second");
  order(volume(3, 2));
  EXPECT_EQ(line(1), "Second") << "the ring sound has no bar";
}

TEST_F(KpOrders, NewsScrollsUntilItIsStopped) {
  order({show("First"), large(31, "000a 'Lunch at 1 and more'"), normal(62, "00 00 01")});
  ASSERT_TRUE(lab.run_until([&] { return line(1) == "Lunch at 1"; }, 10s));
  EXPECT_EQ(line(0), "First");
  order(normal(62, "00 00 00"));
  phone().history().screens.clear();
  lab.run(5s);
  EXPECT_THAT(phone().history().screens, IsEmpty());
}

/// A notice of the dialect's ticker: a spot or an emergency, with its code and text.
lab::Order notice(std::uint8_t family, std::uint8_t code, const std::string& text = "") {
  return lab::Order{family, 0, octets(zeros(7) + text), 0x40, code};
}

lab::Order spot(std::uint8_t code, const std::string& text = "") {
  return notice(lab::kSpot, code, text);
}

TEST_F(HxrOrders, SpotsScrollAndAnEmergencyTakesTheirPlace) {
  order({spot(3), spot(11)});
  EXPECT_TRUE(comes_to_show(phone(), "[ORV7740K/ORV775", 10s)) << "until there is news";
  order({spot(1, "05 'Lunch'"), spot(2)});
  EXPECT_TRUE(comes_to_show(phone(), "Lunch", 10s));
  order(notice(lab::kEmergency, 1, "04 'FIRE'"));
  EXPECT_TRUE(comes_to_show(phone(), "FIRE", 4s));

  lab::Order unmarked = spot(1, "05 'Gossip'");
  unmarked.header_class = 0;
  order({unmarked, large(31, "0006 'Gossip'")});
  EXPECT_FALSE(comes_to_show(phone(), "Gos", 30s));
}

// Switched off, the ticker holds its news until it is switched on again.
TEST_F(HxrOrders, TheTickerShowsNoNewsWhileItIsSwitchedOff) {
  order({spot(3), spot(11), spot(1, "05 'Lunch'")});
  ASSERT_TRUE(comes_to_show(phone(), "Lunch", 10s));
  order({spot(7), spot(2), spot(1, "05 'Other'")});
  EXPECT_FALSE(comes_to_show(phone(), "Other", 10s));
  order(spot(3));
  EXPECT_TRUE(comes_to_show(phone(), "Other", 10s));
}

std::size_t times_printed(const lab::Telephone& phone, std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = phone.console().find(text, at)) != std::string::npos; ++at) {
    ++count;
  }
  return count;
}

// The download order upgrades from the server it names, once however often it comes, and whatever
// the upgrade's result reboots a second later. A server that is named is traced.
TEST_F(HxrOrders, ADownloadOrderUpgradesOnceFromTheServerItNamesAndReboots) {
  for (const std::string server_named : {"192.168.100.9", ""}) {
    SCOPED_TRACE(server_named);
    phone().shell(R"(dbgcmd "set sys spylevel 1")");
    phone().history().console.clear();
    const std::size_t resets = phone().history().resets.size();
    const lab::Order download{lab::kLarge, 200, octets("'" + server_named + "'" + zeros(16)), 0x0B,
                              0xA3};
    server.send(address_of(201), {download, download});
    ASSERT_TRUE(comes_to_show(phone(), "NOW REBOOTING ...", 300s));
    const lab::Time shown = lab.now();
    EXPECT_EQ(phone().lcd().front(), "UPGRADE FAIL");
    // Until the reboot, the server is no longer heard, nor a key reported.
    server.forget_reports();
    server.send(address_of(201), show("Late", ""));
    phone().press("5");
    lab.run(500ms);
    EXPECT_EQ(phone().lcd().front(), "UPGRADE FAIL");
    EXPECT_THAT(server.reports(), IsEmpty());
    EXPECT_EQ(times_printed(phone(), "download ip = " + server_named + "\n"), 1U);
    EXPECT_EQ(times_printed(phone(), "UPGRADE: HXR Server IP Address " + server_named),
              server_named.empty() ? 0U : 1U);
    ASSERT_TRUE(lab.run_until([&] { return phone().history().resets.size() > resets; }, 2s));
    EXPECT_THAT(phone().history().resets.back().at - shown, about(1s));
    server.forget_reports();
    ASSERT_TRUE(
        lab.run_until([&] { return !server.reports(lab::kRegistrationRequest).empty(); }, 60s));
    lab.run(2s);
  }
}

// The server's alive notice changes nothing; it says whether it is ignored.
// An HXR server may hand the telephone to another gatekeeper: from then on the telephone hears
// that address instead, while a text that is no address changes nothing. KP has no such order.
TEST_P(Orders, TheGatekeeperChangeMovesWhomTheTelephoneHearsInHxrAlone) {
  lab::IpHost other_host(lab.lan(), {192, 168, 100, 9});
  lab::CallServer other(other_host);
  other.send(address_of(201), show("Before"));
  lab.run(400ms);
  EXPECT_FALSE(phone().shows("Before"));

  order(large(130, "'192.168.100.9'" + zeros(3)));
  other.send(address_of(201), show("From nine"));
  lab.run(400ms);
  EXPECT_EQ(phone().shows("From nine"), !is_kp());
  order(show("From two"));
  EXPECT_EQ(phone().shows("From two"), is_kp());

  other.send(address_of(201), large(130, "'192.168.100.x'" + zeros(3)));
  other.send(address_of(201), show("Still nine"));
  lab.run(400ms);
  EXPECT_EQ(phone().shows("Still nine"), !is_kp());
}

TEST_P(Orders, TheServerAliveNoticeIsOnlyPrinted) {
  const struct {
    const char* payload;
    const char* printed;
  } cases[] = {
      {"01 000000 c0a86402", "kp_fn_large_server_alive v6 address\n"},
      {"00 000000 c0a86402", ""},
      {"00 000000 c0a86409", "server alive msg ignore !!!\n"},
  };
  for (const auto& [payload, printed] : cases) {
    phone().history().console.clear();
    order(large(176, payload));
    EXPECT_EQ(phone().console(),
              std::string("####### kp_fn_large_server_alive Msg Rx ######## \n") + printed)
        << payload;
  }
  EXPECT_TRUE(phone().history().resets.empty());
}

// A telephone that loses its server stops the ticker's news with the registration.
TEST_F(HxrOrders, TheTickerStopsWithTheRegistration) {
  order({spot(3), spot(11), spot(1, "05 'Lunch'")});
  ASSERT_TRUE(comes_to_show(phone(), "Lunch", 10s));
  server.fall_silent();
  ASSERT_TRUE(comes_to_show(phone(), "-Connect", 60s));
  EXPECT_FALSE(comes_to_show(phone(), "Lunch", 20s));
  server.resume();
  EXPECT_TRUE(comes_to_show(phone(), "Lunch", 60s)) << "and takes it up again with the next";
}

// So does a telephone that a reconnect order sends to register again.
TEST_F(HxrOrders, TheTickerStopsWhenTheRegistrationStartsAgain) {
  order({spot(3), spot(11), spot(1, "05 'Lunch'")});
  ASSERT_TRUE(comes_to_show(phone(), "Lunch", 10s));
  server.fall_silent();
  server.send(address_of(201), large(48, "00"));
  ASSERT_TRUE(comes_to_show(phone(), "-Connect", 1s));
  EXPECT_FALSE(comes_to_show(phone(), "Lunch", 20s));
}

TEST_P(Orders, LampsLightInTheirColoursAndFlickerAtTheirRates) {
  const auto set = [&](std::uint8_t index, std::uint8_t attribute) {
    Octets all(128, 0x08);
    all[index] = attribute;
    order({lab::kLarge, 30, is_kp() ? all : Octets{index, attribute}});
  };
  const struct {
    const char* lamp;
    std::uint8_t index, attribute;
    int colour;
  } steps[] = {
      {"F01", 0, 0x07, 1},      {"F08", 7, 0x87, 2},   {"F21", 20, 0x47, 3},
      {"SPEAKER", 38, 0x07, 1}, {"HOLD", 39, 0x07, 1}, {"TRANSFER", 40, 0x07, 1},
      {"RING", 94, 0x87, 2},    {"F01", 0, 0x08, 1},   {"F01", 0, 0x00, 0},
      {"F08", 7, 0xC7, 0},      {"RING", 94, 0x00, 0},
  };
  for (const auto& step : steps) {
    set(step.index, step.attribute);
    EXPECT_EQ(phone().lamp(step.lamp), step.colour) << step.lamp << " " << int{step.attribute};
  }
  EXPECT_EQ(phone().lamp("F21"), 3) << "no later order touched it";

  for (const auto& [rate, half_period] : {std::pair{1, 960ms}, {2, 480ms}, {4, 120ms}}) {
    set(1, 0x80 | rate);
    const auto [colours, pace] = watch("F02", 3s);
    EXPECT_THAT(colours, ElementsAre(0, 2));
    EXPECT_THAT(pace, about(half_period, 25ms));
  }
}

TEST_F(KpOrders, TheRingLampShowsARingThenBusyThenAMessage) {
  order(lamps(Dialect::kp, {{kMessageLamp, kLit, 1}}));
  EXPECT_EQ(phone().lamp("RING"), 1);
  order(lamps(Dialect::kp, {{kBusyLamp, kLit, 2}}));
  EXPECT_EQ(phone().lamp("RING"), 2);

  order({ring(7), normal(34, "00 01 7f")});
  order(lamps(Dialect::kp, {{kMessageLamp, kLit, 1}}));
  const auto [colours, pace] = watch("RING", 5s);
  EXPECT_THAT(colours, ElementsAre(0, 3));
  EXPECT_THAT(pace, about(1s, 50ms)) << "the ring's cadence";

  order({ring(0), normal(34, "00 00 7f")});
  EXPECT_THAT(watch("RING", 3s).first, ElementsAre(2));
  order(lamps(Dialect::kp, {{kBusyLamp, kDark}}));
  EXPECT_EQ(phone().lamp("RING"), 1);
  order(lamps(Dialect::kp, {{kMessageLamp, kDark}}));
  EXPECT_EQ(phone().lamp("RING"), 0);
}

TEST_F(HxrOrders, TheRingLampOrderIsNotForHxr) {
  order({ring(7), normal(34, "00 01 7f")});
  EXPECT_THAT(watch("RING", 5s).first, ElementsAre(0));
}

TEST_P(Orders, TheVoiceValuesMarkTheSignalling) {
  order(voice_values(20, 0xB8));
  phone().press("1");
  EXPECT_EQ(server.reports(lab::kEventReport).at(0).tos, 0xB8);
}

TEST_F(KpOrders, OnlyWholeDatagramsBelow512BytesWithTheMagicCount) {
  const auto shows_when = [&](std::size_t length, std::uint8_t magic) {
    display("01");
    Octets datagram = lab::to_datagram(show("Seen"));
    datagram.resize(length);
    datagram[1] = magic;
    server.send_bytes(address_of(201), datagram);
    return comes_to_show(phone(), "Seen", 500ms);
  };
  EXPECT_TRUE(shows_when(511, 0x80));
  EXPECT_FALSE(shows_when(512, 0x80));
  EXPECT_FALSE(shows_when(1400, 0x80));
  EXPECT_FALSE(shows_when(100, 0x81));

  // The dump shows what gets as far as the source filter.
  phone().shell("kp_show_status 0, 1");
  server.send_bytes(address_of(201), octets("7e80 0000 000c 0000 0ba0 77"));
  server.send_bytes(address_of(201), octets("7e80 0000 0014 0000 0000 7701 a0a1a2a3 a4a5a6a7"));
  lab.run(100ms);
  EXPECT_FALSE(phone().has_printed("0b a0 77"));
  EXPECT_TRUE(phone().has_printed("0000  7e 80 00 00 00 14 00 00 00 00 77 01 a0 a1 a2 a3"));
  EXPECT_TRUE(phone().has_printed("0010  a4 a5 a6 a7"));

  order(start_media(Dialect::kp, {.srtp = lab::Srtp::tag80}, {kServerAddress, 9100}));
  EXPECT_TRUE(phone().has_printed("0040  ** ** ")) << "but never a key";
}

TEST_F(KpOrders, SrtpKeysComeOnlyFromAnOrderThatHoldsThem) {
  const auto rtp_bytes_after = [&](std::size_t datagram_bytes) {
    std::size_t length = 0;
    const lab::UdpSocket peer(host, 9100, [&](const auto& rtp) { length = rtp.payload.size(); });
    Octets datagram =
        lab::to_datagram(start_media(Dialect::kp, {.srtp = lab::Srtp::tag80}, peer.local()));
    datagram.resize(datagram_bytes);
    server.send_bytes(address_of(201), datagram);
    lab.run(500ms);
    order(stop_media());
    return length;
  };
  EXPECT_EQ(rtp_bytes_after(100), 12 + 80);
  EXPECT_EQ(rtp_bytes_after(126), 12 + 80 + 10);
}

// The HXR server switches SRTP for the calls whose orders carry no keys; code 1 is on, any other
// off.
TEST_F(HxrOrders, TheSrtpSwitchDecidesForACallWithoutKeys) {
  const auto rtp_bytes_after = [&](std::uint8_t code) {
    order(header_order(0xA8, code));
    std::size_t length = 0;
    const lab::UdpSocket peer(host, 9100, [&](const auto& rtp) { length = rtp.payload.size(); });
    lab::Order keyless = start_media(Dialect::hxr, {}, peer.local());
    keyless.payload.resize(60);
    order(keyless);
    lab.run(500ms);
    order(stop_media());
    return length;
  };
  const std::pair<std::uint8_t, std::size_t> steps[] = {
      {1, 12 + 80 + 10}, {0, 12 + 80}, {1, 12 + 80 + 10}, {2, 12 + 80}};
  for (const auto& [code, bytes] : steps) {
    phone().history().console.clear();
    EXPECT_EQ(rtp_bytes_after(code), bytes) << int{code};
    EXPECT_TRUE(phone().has_printed("hxr_fn_srtp_onoff rx... on_off = " + std::to_string(code)));
  }
}

// The audio order's first byte: 0 and 1 start the voice, 2 and 3 stop it, and any other is no
// order at all.
TEST_P(Orders, TheAudioOrderStartsWithCommands0And1AndStopsWith2And3) {
  std::size_t packets = 0;
  const lab::UdpSocket peer(host, 9100, [&](const auto& /*rtp*/) { ++packets; });
  const auto voice_flows_after = [&](std::uint8_t command) {
    lab::Order audio = start_media(GetParam(), {}, peer.local());
    audio.payload.at(0) = command;
    order(audio);
    packets = 0;
    lab.run(200ms);
    return packets > 0;
  };
  const std::pair<std::uint8_t, bool> steps[] = {{1, true},  {4, true}, {3, false},
                                                 {4, false}, {0, true}, {255, true},
                                                 {2, false}, {1, true}, {2, false}};
  for (const auto& [command, flows] : steps) {
    EXPECT_EQ(voice_flows_after(command), flows) << int{command};
  }
}

// A developer switches SRTP for the calls whose orders carry no keys.
TEST_F(KpOrders, TheShellSwitchesSrtpForACallWithoutKeys) {
  const auto rtp_bytes_after = [&](const char* routine) {
    phone().shell(routine);
    std::size_t length = 0;
    const lab::UdpSocket peer(host, 9100, [&](const auto& rtp) { length = rtp.payload.size(); });
    lab::Order keyless = start_media(Dialect::kp, {}, peer.local());
    keyless.payload.resize(60);
    order(keyless);
    lab.run(500ms);
    order(stop_media());
    return length;
  };
  EXPECT_EQ(rtp_bytes_after("test_srtp_enable"), 12 + 80 + 10);
  EXPECT_EQ(rtp_bytes_after("test_srtp_disable"), 12 + 80);
  EXPECT_EQ(rtp_bytes_after("test_srtp_enable"), 12 + 80 + 10);
}

// The long order's last two bytes choose the protection: 0xFF in either leaves the call in the
// clear, and algorithm 1 takes the short tag.
TEST_F(KpOrders, TheSuiteAndAlgorithmBytesChooseTheProtection) {
  const auto rtp_bytes_with = [&](std::uint8_t suite, std::uint8_t algorithm) {
    std::size_t length = 0;
    const lab::UdpSocket peer(host, 9100, [&](const auto& rtp) { length = rtp.payload.size(); });
    lab::Order start = start_media(Dialect::kp, {.srtp = lab::Srtp::tag80}, peer.local());
    start.payload.at(112) = suite;
    start.payload.at(113) = algorithm;
    order(start);
    lab.run(500ms);
    order(stop_media());
    return length;
  };
  EXPECT_EQ(rtp_bytes_with(0, 0), 12 + 80 + 10);
  EXPECT_EQ(rtp_bytes_with(0, 1), 12 + 80 + 4);
  EXPECT_EQ(rtp_bytes_with(0, 2), 12 + 80 + 10);
  EXPECT_EQ(rtp_bytes_with(0xFF, 0), 12 + 80);
  EXPECT_EQ(rtp_bytes_with(0, 0xFF), 12 + 80);
  EXPECT_EQ(rtp_bytes_with(0xFF, 1), 12 + 80);
}

}  // namespace
}  // namespace tests::signalling
