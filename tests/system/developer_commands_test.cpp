// The developer shell and its commands "show", "set" and "dsp".
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "base/hex.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Drives a telephone's developer shell and checks its answers against the settings, the flash
// file, the SNMP agent, the earpiece's recording and the packets at the far end. A command reaches
// the interpreter in two ways: mxp wraps one line in dbgcmd "...", without escaping, so the line
// must hold no double quote; a bare dbgcmd enters a mode that takes later lines as they stand,
// until exit. The table tests run their rows on one telephone, so a row meets the state that
// earlier rows left. Listings are not mere reads, since some write settings back, and this decides
// where a test takes its copy of the flash.
std::string mxp(lab::Telephone& phone, const std::string& line) {
  return phone.shell("dbgcmd \"" + line + '"');
}

// Returns the whole flash file as raw bytes, so that two copies can be compared for a change
// anywhere in it. An empty file gives an empty string.
std::string flash_of(const lab::Telephone& phone) {
  std::ostringstream bytes;
  bytes << std::ifstream(phone.flash_file(), std::ios::binary).rdbuf();
  return bytes.str();
}

using DeveloperShell = Registered;

// The bare dbgcmd opens the mode for the whole test, so the lines below need no wrapping. Near the
// end "Exit" leaves it, again in mixed case, and dbgexit then answers that there is no mode to
// leave.
TEST_F(DeveloperShell, FindsCommandsInAnyCaseAndReachesTheBusAndTheTraceKeys) {
  phone().shell("dbgcmd");
  EXPECT_THAT(phone().shell("HELP; dump 0"),
              ContainsRegex("User Commands\n +break .*\n +dl .*\n +dsp .*\n +dump .*\n +exe "));
  // A line that begins with # is a remark: the dump behind it does not run and nothing is printed.
  EXPECT_EQ(phone().shell("# dump 0"), "");
  EXPECT_EQ(phone().shell("nonsense"), "Unknown command nonsense\n");
  // The write begins at an odd address and the dump shows it from the even one below, in groups of
  // two bytes: 00 at 94200000, 12 at 94200001, then AB at 94200002 and 00 after it.
  phone().shell("mod 94200001 12 ab");
  EXPECT_THAT(phone().shell("dump 94200001 9"),
              AllOf(HasSubstr("94200000    0012  AB00"), HasSubstr("\n94200010  ")));

  // A key with a level sets the trace, and a key alone reads it back. The level is set under "dsp"
  // and read under "DSP", which shows that both spellings reach the same key.
  phone().shell("spy dsp minor");
  EXPECT_THAT(phone().shell("spy DSP"), HasSubstr("Minor Unexpected Event"));
  EXPECT_EQ(phone().shell("spy dsp loud"), "spy level not found.\n");
  EXPECT_EQ(phone().shell("spy 75 0"), "spy key not found.\n");
  // Takes back the level set above, so that the key reads as off again.
  phone().shell("spy default");
  EXPECT_THAT(phone().shell("spy dsp"), HasSubstr("Spy Trace Off"));
  phone().shell("Exit");
  EXPECT_THAT(phone().shell("dbgexit"), HasSubstr("not in MXP dbgcmd mode"));
}

// clang-format off
const std::string kDspUsage =
    " dsp show dsp\t\t\t\n"
    " dsp show error\t\t\n"
    " dsp show rxtx\t\t\n"
    " dsp show vp\t\t\t\n"
    " dsp show levels\t\t\n"
    " dsp show ec\t\t\t\n"
    " dsp show vqm\t\t\t\n"
    " dsp show mag\t\t\t\n"
    " dsp show network\t\t\n"
    " dsp show gain\t\t\n"
    " dsp show agc\t\t\t\n"
    " dsp show reset\t\t\n"
    " dsp gain [tx_dig] [rx_dig] [tx_ana(0~108(54dB))] [rx_ana(-108(-54dB)~0)]\t\t\n"
    " dsp agc [control] [sat_threshold] [sat_hangover] \n"
    " dsp aer [tail_length] [nlp_clip] [nlp_clt][tx_dig_gain] [config_bitfield]\n"
    "         [mode_field] [rx_digital_gain] [tx_analog_gain] [rx_analog_gain] \n"
    "         [rx_noise_min] [tx_noise_min] [rx_to_tx_hangover] [tx_to_rx_hangover]\n"
    "         [rx_linear_thresh] \n"
    " dsp aerc [tail_length | nlp_clip | nlp_clt | tx_dg | config_bitfield \n"
    "          | mode_field | rx_dg | tx_analog_gain | rx_analog_gain \t    \n"
    "          | rx_noise_min | tx_noise_min | rx_to_tx_hangover | tx_to_rx_hangover\n"
    "          | rx_linear_thresh] [value]\t\t\t \t\t\t\t\t\t\n"
    " dsp tone [off|tele|net|both] [freq] [amp]\t\t\t\n"
    " dsp tonesweep [tele|net|both] [start_freq] [end_freq] [amp:-80~0[dBm]]\t\t\t\n"
    " dsp octave3  [tele|net|both] [amp:-80~0[dBm]]\t\t\n"
    " dsp octave12 [tele|net|both] [amp:-80~0[dBm]]\t\t\n"
    " dsp sidetone [on|off]\n";
// clang-format on

TEST_F(DeveloperShell, DspPrintsItsUsageAsItStands) {
  // Inside the mode the answer is the command's text alone, which lets the usage be compared
  // whole.
  phone().shell("dbgcmd");
  EXPECT_EQ(phone().shell("dsp"), kDspUsage);
  EXPECT_EQ(phone().shell("DSP SHOW"), kDspUsage);
  // An unknown word after "dsp show" is passed over in silence, while an unknown word straight
  // after "dsp" is refused with a message.
  EXPECT_EQ(phone().shell("dsp show nothing"), "");
  EXPECT_EQ(phone().shell("dsp colour"), "Command not recognized\nuse 'dsp' command\n");
}

// One row of kChanges: an item of a "set" group, a value it takes, how "show" lists that value,
// and a value it refuses. The fields are filled by position, so a row that gives kept must give
// bad as well, if only as "".
struct Change {
  std::string group;
  std::string item;
  std::string good;
  // A regular expression, not plain text, so brackets and stars in it are escaped. A password is
  // listed as one star for each character: "hush1" is matched by \*{5}. It can also differ from
  // what was set, as when ring_freq takes 70000 and lists 65535.
  std::string shown;
  /// Empty tries the item without a value.
  std::string bad = {};
  // Whether the value must still be listed after the power cycle. Rows with false are checked only
  // straight after they are set.
  bool kept = true;
};

// clang-format off
const Change kChanges[] = {
    {"net", "mac", "02468aCE1357", "02-46-8a-ce-13-57", "02468aCE135g"},
    {"net", "ip", "10.0.0.5", "10.0.0.5", "999.1.1.1"},
    {"net", "netmask", "255.0.0.0", "255.0.0.0", "255.0.0"},
    {"net", "gateway", "10.0.0.1", "10.0.0.1", "10.0.0.1."},
    {"net", "dns1", "10.0.0.2", "10.0.0.2", "x"}, {"net", "dns2", "10.0.0.3", "10.0.0.3"},
    {"net", "type", "NAT", "NAT", "hub"},
    {"net", "adsl_id", "me", "me"}, {"net", "adsl_pass", "hush1", R"(\*{5})"},
    {"net", "web_admin_id", "boss", "boss", std::string(20, 'x')},
    {"net", "web_admin_pw", "hush22", R"(\*{6})"},
    {"net", "web_user_id", std::string(19, 'u'), std::string(19, 'u'), std::string(20, 'u')}, {"net", "web_user_pw", "hush", R"(\*{4})"},
    {"net", "ipv6", "ON", "On", "2"}, {"net", "ipsec", "1", "On", "yes"},
    {"sys", "BOOT_VER", "0777", "0777"}, {"sys", "IMAGE2_NAME", "next.gz", "next.gz"},
    {"sys", "spylevel", "5", "5-fatal error", "7", false},
    {"sys", "tos_enable", "on", "TRUE", "2"}, {"sys", "tos_id", "46", "46", "-1"},
    {"sys", "hs_txvol", "14", "14", "15"}, {"sys", "hs_rxvol", "1", "1", "0"},
    {"sys", "hf_txvol", "2", "2", "two"}, {"sys", "hf_rxvol", "3", "3"},
    {"coding", "ptime", "40", R"(40\[ms\])", "25"}, {"coding", "type", "729_ab", "G729A", "722"},
    {"coding", "vad", "on", "On"}, {"coding", "cng", "off", "Off"}, {"coding", "ec", "0", "Off"},
    {"coding", "agc", "1", "On", "", false}, {"coding", "nlp", "0", "Off"},
    {"kp", "systemip", "10.0.0.9", "10.0.0.9", "10.0.0.256"},
    {"kp", "phone_id", "777", "777", std::string(17, '7')},
    {"kp", "phone_pass", "hush4444", R"(\*{8})", "hush55555"},
    {"kp", "ring_vol", "7", "7", "8", false}, {"kp", "hs_rx_vol", "6", "6", "8", false},
    {"kp", "spk_rx_vol", "15", "15", "16", false}, {"kp", "side_vol", "5", "5", "8", false},
    {"kp", "key_vol", "1", "1", "8", false}, {"kp", "tx_vol", "2", "2", "8", false},
    {"kp", "off_ring_vol", "3", "3", "8", false},
    {"kp", "ring_freq", "70000", "65535", "-1", false},
};
// clang-format on

class ShowAndSet : public Registered {
 protected:
  // The blank before the item keeps "ring_vol" from matching inside "off_ring_vol", and the line
  // feed after the value keeps "1" from matching "14". The passwords in kChanges all begin with
  // "hush", so finding that word anywhere in the listing means that one is shown in clear. A new
  // password row must begin the same way to be covered.
  void expect_shown(const Change& change) {
    EXPECT_THAT(mxp(phone(), "show " + change.group),
                AllOf(ContainsRegex(' ' + change.item + " +:  " + change.shown + '\n'),
                      Not(HasSubstr("hush"))));
  }
};

// The bad value goes first, while the item still has its earlier value, so the refusal can be
// checked against an untouched listing and flash. The good value follows and stays set for the
// power cycle at the end.
TEST_F(ShowAndSet, EachItemRefusesABadValueAndKeepsAGoodOne) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.item);
    const std::string set = "set " + change.group + ' ' + change.item + ' ';
    // The listing is taken before the copy of the flash because "show" may itself store a missing
    // setting. In the other order that write would look like the work of the refused value.
    const std::string listing = mxp(phone(), "show " + change.group);
    const std::string flash = flash_of(phone());
    EXPECT_THAT(mxp(phone(), set + change.bad),
                AllOf(HasSubstr(" set " + change.group), Not(HasSubstr("OK"))));
    // The flash is compared first and the listing asked for after it, for the same reason.
    // Comparing inside EXPECT_TRUE also keeps a failure from printing the whole flash.
    EXPECT_TRUE(flash_of(phone()) == flash && mxp(phone(), "show " + change.group) == listing);
    EXPECT_THAT(mxp(phone(), set + change.good), HasSubstr("OK\nOK\n"));
    expect_shown(change);
  }
  EXPECT_EQ(phone().setting("BLINE_MAC0"), "cpmac(0,0)host:file e=10.0.0.5:ff000000 g=10.0.0.1");
  EXPECT_EQ(phone().setting("BLINE_ESWITCH"), "esw(3,0)host:file e=10.0.0.5:ff000000 g=10.0.0.1");
  // Only what was stored outlives the loss of power, so this tells a stored value from one held in
  // memory. The ten seconds after the address is printed give the start time to finish before the
  // shell is used.
  phone().power_cycle();
  ASSERT_TRUE(comes_to_print(phone(), "Setting IP address 10.0.0.5 for cpmac0"));
  lab.run(10s);
  for (const Change& change : kChanges) {
    if (change.kept) expect_shown(change);
  }
}

// The server slot in use is 1 to 4; a text without a number is none of them.
TEST_F(ShowAndSet, TheServerSlotIsOneToFour) {
  // The 4 comes first so that the refused slots have a distinct value to leave alone: after "x",
  // "0" and "5" the setting must still read 4. The final 1 shows that the lower end is taken and
  // that the refusals blocked nothing.
  for (const char* slot : {"4", "x", "0", "5", "1"}) {
    const bool good = slot[0] == '1' || slot[0] == '4';
    const std::optional<std::string> before = phone().setting("CURRENT_SVR");
    const std::string answer = mxp(phone(), std::string("set kp system_index ") + slot);
    EXPECT_EQ(answer.find("OK") != std::string::npos, good) << slot << ": " << answer;
    EXPECT_EQ(phone().setting("CURRENT_SVR"), good ? std::optional<std::string>(slot) : before)
        << slot;
  }
}

// The steps build on one another: the address is refused because the mode was just made dhcp, the
// packet time of 20 because the coding was just made G.723.1, and the user id lands in PHONE_ID_3
// because slot 3 was just chosen.
TEST_F(ShowAndSet, SomeItemsDependOnOthersAndNothingUnstoredIsOk) {
  mxp(phone(), "set net mode dhcp");
  EXPECT_THAT(mxp(phone(), "set net ip 10.0.0.5"),
              AllOf(HasSubstr("must append to static lan mode"), Not(HasSubstr("OK"))));
  mxp(phone(), "set coding type 723_1");
  EXPECT_THAT(mxp(phone(), "set coding ptime 20"), HasSubstr(" 723.1 Codec is invalid value(20)"));
  mxp(phone(), "set kp system_index 3");
  mxp(phone(), "set kp phone_id third");
  EXPECT_EQ(phone().setting("PHONE_ID_3"), "third");
  // This item is not a row of kChanges because its listing has tabs before the colon, which the
  // blanks in expect_shown's pattern would not match.
  mxp(phone(), "set sys idle_mode 1");
  EXPECT_THAT(mxp(phone(), "show sys"), HasSubstr("idle_mode\t\t\t:  1[0/1]"));
  EXPECT_THAT(mxp(phone(), "set net colour red"), HasSubstr("use 'set net' command"));

  // From here the flash takes no writes, so this must stay the last step. A change that cannot be
  // stored must say so and must not answer OK, for a network setting and a coding setting alike.
  phone().fault("flash-stuck");
  for (const char* line : {"set net dns1 10.0.0.2", "set coding vad on"}) {
    EXPECT_THAT(mxp(phone(), line),
                AllOf(Not(HasSubstr("OK")), HasSubstr("The change could not be stored.\n")))
        << line;
  }
}

// The network listing begins with the state of the network port's link.
TEST_F(ShowAndSet, TheNetworkListingBeginsWithTheLinkAndAnAddressAsksForARestart) {
  EXPECT_THAT(mxp(phone(), "show net"),
              testing::StartsWith("Netwrok Status             :  CONNECTED\n\nshow net    mac "));
  // The second that follows lets the telephone notice the lost link before it is asked. The
  // gateway below is then set with the link still down, and is accepted all the same.
  phone().set_link(lab::Port::lan, false);
  lab.run(1s);
  EXPECT_THAT(mxp(phone(), "show net"),
              testing::StartsWith("Netwrok Status             :  NOT CONNECTED\n\nshow net "));
  EXPECT_THAT(mxp(phone(), "set net gateway 192.168.100.1"),
              AllOf(testing::StartsWith("This change must be required rebooting!!!\n"),
                    HasSubstr("OK\nOK\n")));
}

// A line typed inside the dbgcmd mode and its complete answer. The two are compared for equality,
// so blanks, tabs and line feeds count.
struct Exchange {
  std::string line;
  std::string answer;
};

// The usage and the refusals, byte for byte.
// clang-format off
const Exchange kTexts[] = {
    {"show", "[Show Command] \n show net      \n show sys      \n show coding   \n show kp       \n"},
    {"set", "[Set Command]\n set net     \n set sys     \n set coding  \n set kp      \n"},
    {"set net",
     "[ NETWORK COMMAND ] \n"
     " set net    mac            [xxxxxxxxxxxx]    (Mac Address\n"
     " set net    type           [nat|switch]\n"
     " set net    mode           [static|dhcp|pppd|ppps]\n"
     " set net    ip             [x.x.x.x]         (only static mode)\n"
     " set net    netmask        [x.x.x.x]         (only static mode)\n"
     " set net    gateway        [x.x.x.x]         (only static mode)\n"
     " set net    dns1           [x.x.x.x]         (ip address for DNS)\n"
     " set net    dns2           [x.x.x.x]         (ip address for DNS)\n"
     " set net    adsl_id        [string]          (PPPoE User ID)\n"
     " set net    adsl_pass      [string]          (PPPoE User Password)\n"
     " set net    web_admin_id   [string]          (WEB Admin ID)\n"
     " set net    web_admin_pw   [string]          (WEB Admin Password)\n"
     " set net    web_user_id    [string]          (WEB User ID)\n"
     " set net    web_user_pw    [string]          (WEB User Password)\n"
     " set net    ipv6           [0|off|1|on]      (IPV6)\n"
     " set net    ipsec          [0|off|1|on]      (IPSEC)\n"},
    {"set sys idle_mode 2",
     "[ SYSTEM COMMAND ] \n"
     " set sys    vlan_enable          [0|1|on|off]      (vlan usage)\n"
     " set sys    vlan_pri             [0-7]             (vlan priority)\n"
     " set sys    vlan_id              [0-4095]          (vlan id)\n"
     " set sys\t  idle_mode \t\t   [0|1] \t         (Hotdesk Service usage)\n"
     " set sys    tos_enable           [0|1|on|off]      (Type of Services usage)\n"
     " set sys    tos                  [numberic value]  (Type of Services : DSCP)\n"
     " set sys    hs_txvol             [1-14]            (Handset Tx Volume)\n"
     " set sys    hs_rxvol             [1-14]            (Handset Rx Volume)\n"
     " set sys    hf_txvol             [1-14]            (Handsfree Tx Volume)\n"
     " set sys    hf_rxvol             [1-14]            (Handsfree Rx Volume)\n"},
    {"set coding",
     "[ CODING COMMAND ] \n"
     " set coding type           [codec_type<711a|711u|723_1|729_ab|726>]\n"
     " set coding ptime          [10|20|30|40]\n"
     " set coding vad            [0|off|1|on]\n"
     " set coding cng            [0|off|1|on]\n"
     " set coding ec             [0|off|1|on]\n"
     " set coding agc            [0|off|1|on]\n"
     " set coding nlp            [0|off|1|on]\n"},
    {"set kp",
     "[ KP COMMAND ] \n"
     " set kp     system_index      [1~4]         (KP system index[1~4])\n"
     " set kp     systemip       [x.x.x.x]         (KP system IP)\n"
     " set kp     phone_id       [string]          (KP phone user id)\n"
     " set kp     phone_pass     [string]          (KP phone user password)\n"
     " set kp     ring_vol       [numeric value]   (ring_volume:0~7)\n"
     " set kp     hs_rx_vol      [numeric value]   (handset_rx_volume:0~7)\n"
     " set kp     spk_rx_vol     [numeric value]   (speaker_rx_volume:0~15)\n"
     " set kp     ring_freq      [numeric value]   (ring_frequency)\n"
     " set kp     side_vol       [numeric value]   (side_tone_volume:0~7)\n"
     " set kp     key_vol        [numeric value]   (key_touch_tone_volume:0~7)\n"
     " set kp     tx_vol         [numeric value]   (tx_volume:0~7)\n"
     " set kp     off_ring_vol   [numeric value]   (off_hook_ring_volume:0~7)\n"},
    {"set net mode STATIC", " set net    mode           [static|dhcp|pppd|ppps]\n"},
    {"set kp ring_vol 8", " set kp     ring_vol       [numeric value]   (ring_volume:0~7)\n"},
    {"set coding nlp", " set coding nlp            [0|off|1|on]\n"},
    {"set coding volume 3", "Command not recognized\nuse 'set coding' command\n"},
    {"show all", "Command not recognized\nuse 'show' command\n"},
    {"set all", "Command not recognized\nuse 'show' command\n"},
};
// clang-format on

TEST_F(ShowAndSet, PrintsItsTextsAsTheyStand) {
  phone().shell("dbgcmd");
  // The lines in kTexts change nothing, so their order is free. A bad value mostly brings back the
  // usage of its own item, as for ring_vol 8, but idle_mode 2 brings the usage of the whole group.
  // "STATIC" in capitals is refused, though on and off are taken in any case.
  for (const auto& [line, answer] : kTexts) EXPECT_EQ(phone().shell(line), answer) << line;
  // Sets each of the seven coding items, which the full listing below then shows, and mixes the
  // case of the words on purpose. EndsWith leaves room for text before the two OKs.
  for (const char* line : {"set coding type 711a", "set coding ptime 30", "set coding vad 1",
                           "set coding cng off", "set coding ec OFF", "set coding agc On",
                           "set coding nlp 0", "set net type Switch", "set sys tos_id 046"}) {
    EXPECT_THAT(phone().shell(line), EndsWith("OK\nOK\n")) << line;
  }
  EXPECT_EQ(phone().shell("show coding"),
            "\nshow coding type           :  G711_Alaw\n"
            "show coding ptime          :  30[ms]\n"
            "show coding vad            :  On\n"
            "show coding cng            :  Off\n"
            "show coding ec             :  Off\n"
            "show coding agc            :  On\n"
            "show coding nlp            :  Off\n\nOK\n");
  phone().shell("exit");
  // The number is stored as it was typed: the leading zero of 046 is kept.
  EXPECT_EQ(phone().setting("TOS_ID"), "046");
}

// With the setting gone, its line is printed without a line feed, so the line of IMAGE1_NAME
// follows on directly. The word listed is not what is stored: the setting reads "0" afterwards.
TEST_F(ShowAndSet, ListsAMissingImageSettingOnTheLineOfTheNextAndWritesIt) {
  phone().shell("sys_unsetenv \"IMAGE_INDEX\"");
  EXPECT_THAT(mxp(phone(), "show sys"),
              HasSubstr("\nshow sys    DSP_VER             :  " + *phone().setting("DSP_VER") +
                        "\nshow sys    IMAGE_INDEX         :  vorlishshow sys    IMAGE1_NAME  "));
  EXPECT_EQ(phone().setting("IMAGE_INDEX"), "0");
}

// The network listing writes each missing setting with its default, and a value it cannot list
// with the one it lists instead.
TEST_F(ShowAndSet, TheNetworkListingWritesWhatIsMissingOrUnknown) {
  // A row puts one setting into a state, then names the line that "show net" must print and the
  // value that the setting must have once it was listed.
  const struct {
    const char* key;
    const char* value;  ///< Null: missing.
    const char* line;
    const char* written;
  } cases[] = {
      {"IPA", nullptr, "ip             :  192.168.100.10", "192.168.100.10"},
      {"SUBNET_MASK", nullptr, "netmask        :  255.255.255.0", "255.255.255.0"},
      {"IPA_GATEWAY", nullptr, "gateway        :  192.168.100.1", "192.168.100.1"},
      {"DNS1", nullptr, "dns1           :  0.0.0.0", "0.0.0.0"},
      {"DNS2", nullptr, "dns2           :  0.0.0.0", "0.0.0.0"},
      {"ADSL_ID", nullptr, "adsl_id        :  vorlish", "vorlish"},
      // A secret setting is read back masked.
      {"ADSL_PASS", nullptr, "adsl_pass      :  *******", "********"},
      {"NET_NAT_MODE", "maybe", "type           :  SWITCH", "FALSE"},
      {"NET_NAT_MODE", "TRUE", "type           :  NAT", "TRUE"},
      {"NETWORK_MODE", "dhcp", "mode           :  STATIC", "STATIC"},
      {"NETWORK_MODE", "PPPS", "mode           :  PPPS", "PPPS"},
  };
  // A null value removes the setting and any other is written past the "set" command, which is how
  // "maybe" gets in. NETWORK_MODE as "dhcp" is unknown to the listing, which falls back to STATIC
  // and stores that, while "PPPS" is known and stays. The two rows with a known value show that
  // the listing leaves such a value alone.
  for (const auto& [key, value, line, written] : cases) {
    phone().shell(value == nullptr ? "sys_unsetenv \"" + std::string(key) + '"'
                                   : "sys_setenv \"" + std::string(key) + "\", \"" + value + '"');
    EXPECT_THAT(mxp(phone(), "show net"), HasSubstr("\nshow net    " + std::string(line) + '\n'))
        << key;
    EXPECT_EQ(phone().setting(key), written) << key;
  }
}

/// An SNMPv2c request of the writing community for lPreferredCodec.0, with one integer value.
lab::Octets preferred_codec_request(std::uint8_t type, std::uint8_t value) {
  // The object's name in BER, 15 bytes long. The lengths written below are counted by hand from
  // it, so a longer or shorter name changes them all.
  const lab::Octets oid{0x2B, 6, 1, 4, 1, 0x86, 0x8B, 0x13, 4, 6, 0x82, 0x2D, 2, 1, 0};
  // 0x14 is 20: two bytes of header and 15 of name, then three for the integer. The value has a
  // single signed byte, so it must stay below 128.
  lab::Octets binding{0x30, 0x14, 6, 0x0F};
  binding.insert(binding.end(), oid.begin(), oid.end());
  binding.insert(binding.end(), {2, 1, value});
  // 0x21 is 33: three integers of three bytes each, the two bytes of the list's header, and the
  // binding's 22, which is the 0x16 at the end.
  lab::Octets pdu{type, 0x21, 2, 1, 1, 2, 1, 0, 2, 1, 0, 0x30, 0x16};
  pdu.insert(pdu.end(), binding.begin(), binding.end());
  // 0x31 is 49: three bytes of version, eleven for the community with its header, and 35 for the
  // request. The 9 is the number of letters in the community and must follow it.
  lab::Octets message{0x30, 0x31, 2, 1, 1, 4, 9};
  for (const char c : std::string_view("mxlorpade")) message.push_back(c);
  message.insert(message.end(), pdu.begin(), pdu.end());
  return message;
}

// A coding type that the listing does not know, as a manager may set it, is listed and stored as
// G.711 u-law.
// The packet time is 10 to 40 ms in tens; G.723.1 takes only 30. Each coding is listed by its name.
TEST_F(ShowAndSet, EachCodingHasItsNameAndThePacketTimesItTakes) {
  // The pairs are packet times with whether the coding takes them. The row of 723_1 must stay
  // last, since the check after the loop relies on that coding still being set.
  const struct {
    const char* type;
    const char* name;
    std::vector<std::pair<const char*, bool>> times;
  } codings[] = {
      {"711u", "G711_Ulaw", {{"10", true}, {"0", false}, {"50", false}, {"15", false}}},
      {"726", "G726", {{"20", true}}},
      {"723_1", "G723.1", {{"30", true}, {"40", false}}},
  };
  for (const auto& [type, name, times] : codings) {
    EXPECT_THAT(mxp(phone(), std::string("set coding type ") + type), HasSubstr("OK\nOK\n"));
    for (const auto& [time, taken] : times) {
      // Taken anew for each time, so that a refused one can be shown to leave the whole coding
      // listing as it was, not just its own line.
      const std::string before = mxp(phone(), "show coding");
      const std::string answer = mxp(phone(), std::string("set coding ptime ") + time);
      EXPECT_EQ(answer.find("OK\nOK\n") != std::string::npos, taken) << type << " " << time;
      const std::string listing = mxp(phone(), "show coding");
      EXPECT_THAT(listing, HasSubstr("show coding type           :  " + std::string(name) + "\n"));
      if (taken) {
        EXPECT_THAT(listing,
                    HasSubstr("show coding ptime          :  " + std::string(time) + "[ms]\n"));
      } else {
        EXPECT_EQ(listing, before) << type << " " << time;
      }
    }
  }
  EXPECT_THAT(mxp(phone(), "set coding ptime 40"),
              HasSubstr(" 723.1 Codec is invalid value(40)\n"));
}

// Each range of numbers begins with 0.
TEST_F(ShowAndSet, TheStepsAndTheTypeOfServiceBeginAtZero) {
  // Tries both sides of the lower bound: 0 must be taken and listed, and -1, one step below, must
  // be refused.
  for (const auto& [group, item] :
       {std::pair{"kp", "key_vol"}, std::pair{"kp", "ring_freq"}, std::pair{"sys", "tos_id"}}) {
    const std::string set = std::string("set ") + group + ' ' + item + ' ';
    EXPECT_THAT(mxp(phone(), set + "0"), HasSubstr("OK\nOK\n")) << item;
    EXPECT_THAT(mxp(phone(), std::string("show ") + group),
                ContainsRegex(std::string(" ") + item + " +:  0\n"))
        << item;
    EXPECT_THAT(mxp(phone(), set + "-1"), Not(HasSubstr("OK"))) << item;
  }
}

TEST_F(ShowAndSet, TheCodingListingRewritesAnUnknownCodingType) {
  // The tags that SNMP gives to a set request and a get request.
  constexpr std::uint8_t kSet = 0xA3;
  constexpr std::uint8_t kGet = 0xA0;
  std::vector<lab::Octets> answers;
  // The socket's callback copies each payload, so the answers can be read after the datagram is
  // gone. It refers to the vector above, which must therefore be declared before it.
  lab::UdpSocket manager(host, 0, [&](const lab::Datagram& datagram) {
    answers.emplace_back(datagram.payload.begin(), datagram.payload.end());
  });
  const base::Endpoint agent{address_of(201), 161};
  // Goes through SNMP because this way a type gets in that the listing has no name for.
  manager.send(agent, preferred_codec_request(kSet, 0));
  lab.run(500ms);
  ASSERT_EQ(answers.size(), 1U);
  // Copied after the set was answered and before the listing, so that the difference found below
  // is the listing's own write.
  const std::string flash = flash_of(phone());
  EXPECT_THAT(mxp(phone(), "show coding"), HasSubstr("show coding type           :  G711_Ulaw\n"));
  EXPECT_TRUE(flash_of(phone()) != flash) << "the record is stored";
  manager.send(agent, preferred_codec_request(kGet, 0));
  lab.run(500ms);
  ASSERT_EQ(answers.size(), 2U);
  // The answer's value, at its end.
  const lab::Octets& answer = answers.back();
  // An integer in BER: tag 2, length 1, value 3. The 0 that the manager set has been replaced by
  // the number for G.711 u-law.
  EXPECT_EQ(lab::Octets(answer.end() - 3, answer.end()), (lab::Octets{2, 1, 3}));
}

// Until a server or a person sets them, the channel's steps are those of a first start: 4 for
// each, and 7 for the speaker's.
TEST_F(ShowAndSet, AStartedTelephoneHasTheFirstSteps) {
  // The eight lines are expected as one piece, so their order is checked too, and that nothing
  // stands between them.
  EXPECT_THAT(mxp(phone(), "show kp"), HasSubstr("show kp     ring_vol       :  4\n"
                                                 "show kp     hs_rx_vol      :  4\n"
                                                 "show kp     spk_rx_vol     :  7\n"
                                                 "show kp     ring_freq      :  4\n"
                                                 "show kp     side_vol       :  4\n"
                                                 "show kp     key_vol        :  4\n"
                                                 "show kp     tx_vol         :  4\n"
                                                 "show kp     off_ring_vol   :  4\n"));
}

TEST_F(ShowAndSet, ReadsTheServerSlotOnceBeforeListingIt) {
  const std::string listing = mxp(phone(), "show kp");
  EXPECT_THAT(listing, ContainsRegex("^\ngetServer\\[[0-9]+\\] kp_mcb.kp_phone_id=201, "
                                     "server_index=1\nCurrent Server Index   :  1\n"
                                     "show kp     systemip       :  192.168.100.2\n"));
  // The first and the last place being the same means a single occurrence. The match above has to
  // show that there is one, since a text without any would pass here as well.
  EXPECT_EQ(listing.find("getServer"), listing.rfind("getServer"));
}

class Traced : public TwoVoices {
 protected:
  // Set in the constructor, which runs before SetUp. The password is eight digits, so that it
  // reads the same after the test has put the trace into lower case.
  Traced() { caller_setup.settings["PHONE_PASS"] = "90817263"; }
};

// Leads the telephone through the moments at which it handles secrets, registration and an
// encrypted call, with the trace on, and then searches all that it printed.
TEST_F(Traced, AWholeCallAtLevelZeroShowsNoPasswordOrKey) {
  mxp(caller(), "set sys spylevel 0");
  // Must come before the call is connected, so that the call has keys that could leak.
  server.setup().voice.srtp = lab::Srtp::tag80;
  // It registers again, under the trace.
  server.fall_silent();
  lab.run(60s);
  server.resume();
  lab.run(30s);
  connect();
  talk(6s);
  hang_up();

  std::string trace;
  // Keeps only letters and digits, in lower case, so that a secret is found however it was laid
  // out: "39 30-38" becomes "393038". The cast is needed because isalnum is undefined for negative
  // characters.
  for (const char c : caller().console()) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) trace += base::to_lower(c);
  }
  // Proves that the trace reaches as far as the start of the media. Without this, and the check
  // for discarded lines, the searches below would pass on a trace that is empty or has gaps.
  ASSERT_THAT(trace, HasSubstr("rtpstart"));
  EXPECT_FALSE(caller().has_printed("SPY messages discarded")) << "no line was lost";
  EXPECT_EQ(trace.find("90817263"), std::string::npos);
  // The same password as the hexadecimal codes of its digits: 9 is 39, 0 is 30, 8 is 38, and so
  // on.
  EXPECT_EQ(trace.find("3930383137323633"), std::string::npos);
  for (const char* number : {"201", "202"}) {
    // Eight bytes of the key make 16 digits. A dump of the full key contains them, and so does one
    // cut short after the eighth byte.
    std::string hex(16, '\0');
    base::to_hex(std::span(server.exchange().srtp_key(number)).first(8), hex);
    EXPECT_EQ(trace.find(hex), std::string::npos);
  }
}

using DspCommand = OneVoice;

// All commands are given first and only their times are noted, because the first call of heard
// switches the telephone off to complete its recording. No command can follow it.
TEST_F(DspCommand, TonesAndSweepsAreHeardAtTheirFrequenciesAndASweepAlwaysEnds) {
  mxp(phone(), "dsp tone tele 1234 -100");
  const Span tone = listen(lab, 1s);
  mxp(phone(), "dsp tone off");
  const Span after = listen(lab, 1s);
  const lab::Time sweep = lab.now();
  mxp(phone(), "dsp tonesweep tele 350 500 -100");
  // The sweep holds the shell until it is over, so the time after it is also the start of the
  // octave steps.
  const lab::Time octaves = lab.now();
  mxp(phone(), "dsp octave3 tele -100");
  // Bounds and level far outside what the usage names. The test goes on only when the command
  // returns.
  mxp(phone(), "dsp tonesweep net -2000000000 2000000000 -99999");

  EXPECT_NEAR(heard(tone).frequency(), 1234, 2);
  // Skips the first 100 ms, in which the end of the tone may still be heard.
  EXPECT_LT(heard({after.from + 100ms, after.to}).level(), kSilent);
  // A step lasts one second and is measured from 200 to 800 ms, clear of the changes at both ends.
  // The sweep from 350 to 500 is heard at 300, 400 and 500: it moves by hundreds and begins at the
  // one below its start.
  const auto expect_steps = [&](lab::Time from, std::initializer_list<int> steps) {
    for (const int hertz : steps) {
      EXPECT_NEAR(heard({from + 200ms, from + 800ms}).frequency(), hertz, 2);
      from += 1s;
    }
  };
  expect_steps(sweep, {300, 400, 500});
  expect_steps(octaves, {100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000});
}

TEST_F(DspCommand, ShowsTheCountsOfTheCallThatRuns) {
  order(start_media(far_end));
  lab.run(2s);
  mxp(phone(), "set sys spylevel 0");
  // Empties the console so that the search below finds the counts printed for this command.
  phone().history().console.clear();
  mxp(phone(), "dsp show rxtx");
  // Taken before the wait for the printed counts, during which the call runs on. The tolerance of
  // 2 below allows for packets sent between the two counts.
  const auto sent = static_cast<double>(far_end.rtp.size());
  ASSERT_TRUE(comes_to_print(phone(), "No of Rx octets", 1s));

  const std::string& console = phone().console();
  const std::size_t line = console.find("No of transmitted voice pkts");
  EXPECT_GT(sent, 100);
  // Reads the number after the first equals sign that follows the label; stoi skips the blanks
  // before it and stops at the first character that is no digit.
  EXPECT_NEAR(std::stoi(console.substr(console.find('=', line) + 1)), sent, 2);
}

}  // namespace
}  // namespace tests
