// The DSP in a whole telephone: its boot from flash, its delay, and the files and the card of its
// sound.
#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "lab/sound.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::string_view kConverted = "[BOOTMSG] DSP: Success to convert dsp Image.";
constexpr std::string_view kDownloaded = "[BOOTMSG] DSP: Success to download dsp Image.";
constexpr std::string_view kNotDownloaded = "[BOOTMSG] DSP: Fail to download dsp Image !!!";
constexpr std::string_view kGivenUp = "[BOOTMSG] DSP Module failed to initialize.";

class DspBoot : public SystemTest {
 protected:
  /// Starts a telephone whose flash has one byte of the DSP's image inverted.
  lab::Telephone& start_damaged(std::streamoff offset) {
    constexpr std::streamoff kImageInFlash = 0x380000 + 36;
    lab::Telephone& first = start();
    lab.run(1ms);
    first.switch_off();
    std::fstream flash(first.flash_file(), std::ios::in | std::ios::out | std::ios::binary);
    const int byte = flash.seekg(kImageInFlash + offset).get();
    flash.seekp(kImageInFlash + offset).put(static_cast<char>(~byte)).flush();
    return start({.flash = first.flash_file()});
  }

  void expect_no_start(lab::Telephone& phone, std::string_view because) {
    EXPECT_TRUE(comes_to_print(phone, kGivenUp));
    lab.run(5s);
    EXPECT_THAT(phone.console(), HasSubstr(because));
    EXPECT_THAT(phone.console(), HasSubstr(kNotDownloaded));
    EXPECT_FALSE(phone.has_shown("NETWORK CONNECT"));
    EXPECT_THAT(phone.history().resets, testing::IsEmpty());
    phone.switch_off();
  }
};

TEST_F(DspBoot, TheFactoryImageBootsAndAnnouncesItsCodecs) {
  lab::Telephone& phone = start({.settings = static_address(address_of(201))});
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_THAT(phone.console(), HasSubstr(kConverted));
  EXPECT_THAT(phone.console(), HasSubstr(kDownloaded));
  EXPECT_TRUE(comes_to_print(phone, "Usable Codec List: G.711U ,G.711A,    ,G.729AB   "));
  EXPECT_THAT(phone.shell("print_hpi_desc"), HasSubstr("Info[3]: type=0x0000, class=0x8000"));
  const std::string images = phone.shell("dspi_display_images 1");
  EXPECT_THAT(images, HasSubstr("Build:ORV1"));
  // The shell names an image by its place in the list.
  std::size_t count = 0;
  for (std::size_t at = images.find("Image ID="); at != std::string::npos;
       at = images.find("Image ID=", at + 1)) {
    ++count;
  }
  ASSERT_GE(count, 1U);
  const std::string last = phone.shell("dspi_display_image " + std::to_string(count - 1) + ", 1");
  EXPECT_THAT(images, HasSubstr(last.substr(0, last.find("value = "))));
  EXPECT_THAT(last, HasSubstr("Image ID="));
  EXPECT_THAT(phone.shell("dspi_display_image " + std::to_string(count) + ", 1"),
              Not(HasSubstr("Image ID=")));
  EXPECT_THAT(phone.shell("dspi_display_image 0, 0"), Not(HasSubstr("Image ID=")));
  EXPECT_THAT(phone.shell("readmem 0xA4000100"), HasSubstr("a4000100 = 0x6a00 0x1400 "));
  EXPECT_THAT(phone.shell("dsp_ready"), HasSubstr(kDownloaded));
}

// Each FIFO record is listed with its data address, twice its start from the HPI structure, and
// its two index words, side by side in an area of eight bytes a record. The boot set the host's
// copies of the indexes to 0, and no call has moved those of the voice FIFOs since.
TEST_F(DspBoot, TheFifoRecordsAreListedWithTheAddressesOfTheirDataAndIndexes) {
  lab::Telephone& phone = start({.settings = static_address(address_of(201))});
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  const std::string listing = phone.shell("print_hpi_desc");
  const std::regex record(
      "DSP: HPI FIFO Info\\[(\\d+)\\]: type=0x[0-9a-f]{4}, class=0x([0-9a-f]{4}), "
      "SA=0x([0-9a-f]{8})\\(0x([0-9a-f]{8})\\), size=(\\d+), options=0x[0-9a-f]{4}, in=(\\d+), "
      "out=(\\d+), in_addr=0x([0-9a-f]{8}), out_addr=0x([0-9a-f]{8})\n");
  const auto number = [](const std::ssub_match& digits, int base) {
    return std::stoul(digits.str(), nullptr, base);
  };
  unsigned long index = 0, structure = 0, indexes = 0, voice = 0;
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), record);
       it != std::sregex_iterator(); ++it, ++index) {
    const std::smatch& fields = *it;
    EXPECT_EQ(number(fields[1], 10), index);
    if (index == 0) {
      structure = number(fields[4], 16) - 2 * number(fields[3], 16);
      indexes = number(fields[8], 16) - 4;
    }
    EXPECT_EQ(number(fields[4], 16), structure + 2 * number(fields[3], 16)) << index;
    EXPECT_EQ(number(fields[8], 16), indexes + 8 * index + 4) << index;
    EXPECT_EQ(number(fields[9], 16), indexes + 8 * index + 8) << index;
    EXPECT_LT(number(fields[6], 10), number(fields[5], 10)) << index;
    EXPECT_LT(number(fields[7], 10), number(fields[5], 10)) << index;
    if (number(fields[2], 16) == 0x8000) {
      ++voice;
      EXPECT_EQ(number(fields[6], 10), 0U) << index;
      EXPECT_EQ(number(fields[7], 10), 0U) << index;
    }
  }
  EXPECT_GE(index, 4U) << listing;
  EXPECT_EQ(voice, 2U) << listing;
}

// The start registers a trace key for each part that traces, the DSP loader's among them, all
// silent but the root's; a reload of the DSP registers none twice.
TEST_F(DspBoot, EachPartThatTracesHasItsKeyOnceAfterAReload) {
  lab::Telephone& phone = start({.settings = static_address(address_of(201))});
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_THAT(phone.shell("dsp_ready"), HasSubstr(kDownloaded));
  const std::string table = phone.shell(R"(dbgcmd "spy")");
  std::vector<std::string> keys;
  const std::regex row("\\(\\s*(\\d+)\\) (\\S+) +(\\S.*\\S) +dbgPort +\n");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& fields = *it;
    EXPECT_EQ(std::stoul(fields[1]), keys.size() + 1);
    EXPECT_EQ(fields[3], keys.empty() ? "Minor Unexpected Event" : "Spy Trace Off") << fields[2];
    keys.push_back(fields[2]);
  }
  EXPECT_THAT(keys, testing::ElementsAre("ROOT", "UIU", "SM", "DSP", "DSPTONE", "RTP", "DHCPC",
                                         "DHCPS", "PROV", "UPGR", "CM", "LED", "DSPLD", "DSPAPI",
                                         "UPLD", "TM", "LCD"));
}

// A reload from the shell counts both channels closed, so the reloaded DSP has both opened again.
TEST_F(DspBoot, AReloadFromTheShellOpensBothChannelsAgain) {
  lab::Telephone& phone = start({.settings = static_address(address_of(201))});
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  phone.shell(R"(dbgcmd "set sys spylevel 1")");
  lab.run(1s);
  phone.history().console.clear();
  EXPECT_THAT(phone.shell("dsp_ready"), HasSubstr(kDownloaded));
  lab.run(1500ms);
  for (const char* opened :
       {"DSPAPI:TCID(0) Tx='open_channel'", "DSPAPI:TCID(1) Tx='open_channel'"})
    EXPECT_TRUE(phone.has_printed(opened)) << opened;
}

TEST_F(DspBoot, ADamagedHeaderEndsTheStartUp) {
  lab::Telephone& phone = start_damaged(0);
  expect_no_start(phone, "Error: DSP Image header does not appear correct");
  EXPECT_THAT(phone.console(), HasSubstr("[BOOTMSG] DSP: Failed to convert dsp Image !!!"));
}

TEST_F(DspBoot, DamagedCodeConvertsButNeverRuns) {
  expect_no_start(start_damaged(1000), kConverted);
}

TEST_F(DspBoot, AWrongSizeSettingEndsTheStartUp) {
  for (const char* size : {"20", "1000", "3000000", "4000000000"}) {
    expect_no_start(start({.settings = {{"DSP_SIZE", size}}}), "Failed to convert dsp Image");
  }
}

TEST_F(DspBoot, ADeadDspStaysSoThroughAResetButNotThroughAPowerCycle) {
  lab::Telephone& phone = start();
  ASSERT_TRUE(comes_to_print(phone, kDownloaded));
  phone.fault("dsp-dead");
  phone.shell("app_hw_reset");
  EXPECT_TRUE(comes_to_print(phone, kGivenUp));
  phone.history().console.clear();
  phone.power_cycle();
  EXPECT_TRUE(comes_to_print(phone, kDownloaded));
}

using GainTable = Registered;

// Before a call server's gain message rewrites it.
TEST_F(DspBoot, TheGainTableIsShownAsItStartsForEitherFarEnd) {
  lab::Telephone& phone = start({.settings = static_address(address_of(201))});
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  const int handset_rx[] = {-15, -12, -9, -6, -3, -3, -3, -3};
  const int handset_rx_digital[] = {0, 0, 0, 0, 0, 4, 8, 12};
  const int pstn_tx[] = {53, 57, 60, 63, 66, 69, 72, 75};
  const int ip_tx[] = {45, 48, 51, 54, 57, 60, 63, 66};
  const int speaker_rx[] = {-27, -24, -21, -18, -15, -12, -9, -6, -6, -6, -6, -6, -6, -6, -6, -6};
  const int speaker_rx_digital[] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 7, 10, 13, 16, 19, 22, 25};
  const int speaker_tx[] = {63, 66, 69, 72, 75, 78, 81, 84};
  const int handset_tone[] = {2920, 3277, 4125, 5193, 6538, 8231, 10362, 13045};
  const int speaker_tone[] = {2920, 2920, 2920, 2920, 2920, 2920, 2920, 2920,
                              3093, 3471, 3894, 4370, 4903, 5501, 6538, 7770};
  for (const int ipp : {0, 1}) {
    std::string expected =
        "\n"
        "         HXR Gain Table [but KP Gain--IPP(1)]             \n"
        "HandsetRx  HandsetTx  SpeakerRx  SpeakerTx  HsToneLvl  HfToneLvl\n"
        "(ag, dg)   (ag, dg)   (ag, dg)   (ag, dg)    (level)    (level)\n" +
        std::string(64, '=') + "\n";
    for (int step = 0; step < 16; ++step) {
      std::array<char, 100> line{};
      if (step < 8) {
        std::snprintf(line.data(), line.size(),
                      "(%03d,%03d)  (%03d,%03d)  (%03d,%03d)  (%03d,%03d)   (%05d)    (%05d)\n",
                      handset_rx[step], handset_rx_digital[step],
                      ipp == 1 ? ip_tx[step] : pstn_tx[step], ipp == 1 ? 0 : -9, speaker_rx[step],
                      speaker_rx_digital[step], speaker_tx[step], 0, handset_tone[step],
                      speaker_tone[step]);
      } else {
        std::snprintf(line.data(), line.size(),
                      "                      (%03d,%03d)                         (%05d)\n",
                      speaker_rx[step], speaker_rx_digital[step], speaker_tone[step]);
      }
      expected += line.data();
    }
    EXPECT_THAT(phone.shell("show_gain_table " + std::to_string(ipp)), HasSubstr(expected));
  }
}

TEST_F(GainTable, TheShellSetsTheExtraGainsOfEachPath) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  const auto shown_gains = [&] {
    phone().history().console.clear();
    phone().shell(R"(dbgcmd "dsp show gain")");
    lab.run(100ms);
    return phone().console();
  };
  phone().shell("set_hs_tx_dg 6");
  phone().shell("set_hs_rx_dg 2");
  phone().shell("set_hf_tx_dg 3");
  phone().shell("set_hf_rx_dg -4");
  phone().lift();
  const std::string handset = shown_gains();
  phone().press("SPEAKER");
  phone().hang_up();
  const std::string speaker = shown_gains();

  EXPECT_THAT(handset, HasSubstr("TX_DIGITAL_GAIN     = 6"));
  EXPECT_THAT(handset, HasSubstr("RX_DIGITAL_GAIN     = 2"));
  EXPECT_THAT(speaker, HasSubstr("TX_DIGITAL_GAIN     = 3"));
  EXPECT_THAT(speaker, HasSubstr("RX_DIGITAL_GAIN     = -4"));
}

TEST_F(GainTable, TheShellsEqualizerSetsAreTheInterfacesOwn) {
  phone().shell(R"(dbgcmd "set sys spylevel 3")");
  for (const int set : {1, 2, 3}) phone().shell("dsp_equalizer_config 0, " + std::to_string(set));
  lab.run(100ms);
  // The DSP refuses a coefficient of neither set, and says so.
  EXPECT_EQ(phone().complaints(), "");
  EXPECT_THAT(phone().console(), Not(HasSubstr("error_indication")));
}

// This DSP has none of these features, and answers each command with error 192, naming its code.
TEST_F(GainTable, TheShellSendsEachCommandThatTheTelephoneDoesNotUse) {
  phone().shell(R"(dbgcmd "set sys spylevel 3")");
  const std::pair<const char*, int> lines[] = {
      {"dsp_pcm_loopback_mode 0, 1", 7},
      {"dsp_aer_mute_indication 0, 1", 19},
      {"dsp_snd_loopback_on 0", 36},
      {"dsp_snd_loopback_off 0", 37},
      {"dsp_rcv_loopback_on 0", 38},
      {"dsp_rcv_loopback_off 0", 39},
      {"dsp_pcm_pattern_det_ctrl 0, 1, 2, 3, 4", 46},
      {"dsp_pattern_generation_control 0, 1, 2", 58},
      {"dsp_pcm_pkttrace 0, 1, 0, 1, 0", 71},
      {"dsp_analog_codec_reg_ctrl 0, 1, 2, 3, 4", 84},
      {"dsp_req_voice_notification 0", 89},
      {"dsp_slim_config 0, 6", 95},
      {"dsp_channel_state 0", 2058},
      {"dsp_trans_commit 0", 2068},
      {"dsp_vqm_control 0", 2078},
      {"dsp_security_ctrl 0, 1", 2088},
      {"dsp_security_prof 0", 2090},
  };
  for (const auto& [line, code] : lines) {
    phone().history().console.clear();
    phone().shell(line);
    lab.run(50ms);
    EXPECT_THAT(phone().console(), HasSubstr("cause=" + std::to_string(code) + ", errnum=192"))
        << line;
  }
  EXPECT_EQ(phone().complaints(), "");
}

class SoundOptions : public WithCallServer {
 protected:
  std::filesystem::path in_folder(const char* name) { return lab.folder() / name; }
};

TEST_F(SoundOptions, MouthToEarTakesAtMost60Milliseconds) {
  std::vector<std::int16_t> pip = lab::Sound::tone(1000, -15, 100ms).samples();
  pip.resize(8 * 503);  // Each pip falls elsewhere in its packet.
  lab::Sound(pip).write(in_folder("pips.wav"));
  lab::Telephone& caller = start(extension(201, {.mic = in_folder("pips.wav")}));
  lab::Telephone& callee = start(extension(202, {.earpiece = in_folder("ear.wav")}));
  ASSERT_TRUE(comes_to_register(201) && comes_to_register(202));
  call(caller, 202, callee);
  const lab::Time from = (lab.now() / 503ms + 2) * 503ms;
  lab.run(8s);

  const auto pips = lab::Sound::read(in_folder("ear.wav")).between(from, from + 5030ms).bursts(-35);
  ASSERT_EQ(pips.size(), 10);
  for (const lab::Sound::Burst& heard : pips) {
    EXPECT_GE(heard.start % 503ms, 20ms);
    EXPECT_LE(heard.start % 503ms, 60ms);
    RecordProperty("delay_ms", static_cast<int>((heard.start % 503ms).count()));
  }
}

TEST_F(SoundOptions, TheEarpieceFileIsAlwaysCurrentAndLastsAcrossResets) {
  lab::Telephone& phone = start_registered(201, {.earpiece = in_folder("ear.wav")});
  const auto lift_for_dial_tone = [&] {
    phone.lift();
    lab.run(200ms);
    const lab::Time end = lab.now();
    phone.hang_up();
    return end;
  };
  const lab::Time first = lift_for_dial_tone();
  phone.power_cycle();
  lab.run(20s);
  const lab::Time second = lift_for_dial_tone();

  const lab::Sound recording = lab::Sound::read(in_folder("ear.wav"));
  EXPECT_EQ(recording.length(), lab.now());
  for (const lab::Time end : {first, second}) {
    EXPECT_GT(recording.between(end - 200ms, end).level_at(440), -40);
  }
  EXPECT_EQ(recording.between(first + 1s, second - 1s).level(), lab::Sound::kFloor);
}

TEST_F(SoundOptions, ASoundCardIsMicrophoneAndEarpiece) {
  // ALSA's own file plug-in is the card.
  const std::vector<std::int16_t> spoken = lab::Sound::tone(700, -20, 10s).samples();
  std::ofstream(in_folder("in.raw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(spoken.data()), 2 * std::ssize(spoken));
  std::ofstream(in_folder("alsa.conf"))
      << "pcm.card { type asym\n"
      << " playback.pcm { type file; slave.pcm { type null } file " << in_folder("out.raw") << "}\n"
      << " capture.pcm { type file; slave.pcm { type null } file \"/dev/null\"; infile "
      << in_folder("in.raw") << "} }\n";
  lab::Sound::tone(1100, -20).write(in_folder("mic.wav"));
  lab::Telephone& caller = start(
      extension(201, {.arguments = {"--audio", "card"},
                      .launcher = {"env", "ALSA_CONFIG_PATH=" + in_folder("alsa.conf").string()}}));
  lab::Telephone& callee =
      start(extension(202, {.mic = in_folder("mic.wav"), .earpiece = in_folder("ear.wav")}));
  ASSERT_TRUE(comes_to_register(201) && comes_to_register(202));
  call(caller, 202, callee);
  lab.run(1s);
  caller.switch_off();

  const lab::Sound far = lab::Sound::read(in_folder("ear.wav"));
  EXPECT_NEAR(far.between(lab.now() - 500ms, lab.now()).level_at(700), -21, 3);
  std::vector<std::int16_t> played(4000);
  std::ifstream(in_folder("out.raw"), std::ios::binary)
      .seekg(-2 * std::ssize(played), std::ios::end)
      .read(reinterpret_cast<char*>(played.data()), 2 * std::ssize(played));
  EXPECT_NEAR(lab::Sound(played).level_at(1100), -21, 3);
}

TEST_F(SoundOptions, AnUnusableFileOrCardIsRefusedInOneLine) {
  std::ofstream(in_folder("text.wav")) << "not a sound";
  const std::pair<lab::TelephoneSetup, const char*> cases[] = {
      {{.mic = in_folder("text.wav")}, "text.wav: "},
      {{.earpiece = in_folder("missing/ear.wav")}, "ear.wav: No such file"},
      {{.arguments = {"--audio", "no-such-card"}}, "cannot play on the sound device no-such-card"},
  };
  for (const auto& [setup, complaint] : cases) {
    const auto start_and_run = [&chosen = setup] {
      lab::Lab own;
      own.add_telephone(chosen);
      own.run(1ms);
    };
    EXPECT_THAT(start_and_run, testing::ThrowsMessage<std::runtime_error>(
                                   AllOf(HasSubstr(complaint), Not(HasSubstr("ALSA")))));
  }
}

}  // namespace
}  // namespace tests
