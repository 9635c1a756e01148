// Net-SNMP's managers, with the MIB file, against a telephone.
#include "tests/support/interop_test.h"
#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Runs Net-SNMP's command line tools against a lab telephone on the TAP network, and judges what
// they print together with the telephone's settings, flash file, console and history of resets.
// Except where only a name is translated, a test calls start_managed, which waits for the network,
// and then sends requests through get, set or manage, each of which runs one tool to its end.
// Where a request restarts the telephone, comes_back_from_a_reset has to come before the next
// request, or that one would meet a telephone that is still starting.
constexpr const char* kReader = " -v2c -c jq";
// Accepted for writing while SNMP_RW_COMMUNITY is left alone. Once a test sets that to another
// word, requests with this one get no answer.
constexpr const char* kWriter = " -v2c -c mxlorpade";

class RealSnmp : public InteropTest {
 protected:
  /// Keeps the tools from the machine's own configuration and state.
  [[nodiscard]] std::string isolated(const std::string& command) {
    // The lab's folder serves as both configuration path and persistent directory, and MIBS names
    // the one MIB file to load. Objects of the standard MIBs therefore print as numbers, as the
    // trap test expects. The exec replaces the shell with the tool.
    const std::string folder = lab.folder().string();
    return "mkdir -p " + folder + "/cert_indexes; SNMPCONFPATH=" + folder +
           " SNMP_PERSISTENT_DIR=" + folder +
           " MIBDIRS= MIBS=" TESTS_FOLDER "/../docs/ORV7700-MIB.txt exec " + command;
  }

  /// All that a tool prints. Its options come first, so they may follow the defaults here.
  std::string manage(const std::string& tool, const std::string& options,
                     const std::string& variables) {
    // With -r0 a request goes out once, so no repeat can hide a lost or refused one. -OQs prints
    // short names as "name = value" without types, which is the form the tests compare.
    Peer& peer = spawn(
        lan, isolated(tool + " -r0 -t10 -OQs -IR" + options + " 192.168.100.21 " + variables));
    // The lab has to keep running while the tool waits, or the telephone could not answer. Its
    // limit of 30 s lies above the tool's own 10 s, so a request without an answer still ends with
    // the tool's Timeout text.
    EXPECT_TRUE(lab.run_until([&] { return peer.has_ended(); }, 30s));
    return peer.output();
  }
  std::string get(const std::string& names) { return manage("snmpget", kReader, names); }
  std::string set(const std::string& values) { return manage("snmpset", kWriter, values); }

  lab::Telephone& start_managed(const lab::TelephoneSetup& setup = {}) {
    lab::Telephone& phone = start_on_tap(extension(201, setup));
    EXPECT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
    return phone;
  }

  // Counts a reset from anywhere in the history, which is not cleared here. A second call in the
  // same test would pass its first wait at once.
  [[nodiscard]] bool comes_back_from_a_reset(lab::Telephone& phone, lab::Time limit) {
    if (!lab.run_until([&] { return !phone.history().resets.empty(); }, limit)) return false;
    // Without this the NETWORK CONNECT from before the reset would satisfy the wait below at once.
    phone.history().screens.clear();
    return lab.run_until([&] { return phone.has_shown("NETWORK CONNECT"); }, 30s);
  }
};

TEST_F(RealSnmp, TheMibFileLoadsWithoutAWarning) {
  // -PW asks for the parser's warnings and -On for the numeric name. The whole output is compared,
  // so one further line fails the test.
  Peer& tool = spawn(lan, isolated("snmptranslate -PW -On ORV7700-MIB::linkError"));
  EXPECT_TRUE(ends_well(tool));
  EXPECT_EQ(tool.output(), ".1.3.6.1.4.1.99731.4.6.301.7.3\n");
}

TEST_F(RealSnmp, EveryKindOfWalkListsTheWholeSubtreeAndNoPassword) {
  // Several settings are stored in another form than they are reported: the hardware address loses
  // its colons and capitals, "Progress" becomes progress, and a DNS2 that is no address reads as
  // 255.255.255.255. The ADSL password must read as an empty string.
  start_managed({.settings = {{"HWA_0", "02:E0:A6:0A:0B:0C"},
                              {"ADSL_ID", "desk@isp"},
                              {"ADSL_PASS", "hush"},
                              {"UPGRADE", "Progress"},
                              {"DNS1", "10.0.0.53"},
                              {"DNS2", "nonsense"}}});

  const std::string walk = manage("snmpwalk", kReader, "velmoraORV7700");
  // A v2c walk ends with a message that there is nothing more, under the name of the last object.
  // Cutting there leaves the objects alone, one line each, which makes 36. If the message were
  // absent, find would return npos and the whole walk would be kept.
  const std::string objects = walk.substr(0, walk.find("lRestart.0 = No more"));
  EXPECT_EQ(std::ranges::count(objects, '\n'), 36);
  EXPECT_THAT(objects, StartsWith("lHxrServerIp.0 = 192.168.100.2\nlPhoneNumber.0 = \"201\"\n"
                                  "lPhonePassword.0 = \"\"\nlHxrPort.0 = 6000\n"
                                  "lModelType.0 = orv7750k\nlLcdType.0 = english\n"
                                  "lPreferredCodec.0 = g711ulaw\nlRtpPort.0 = 9000\n"));
  EXPECT_THAT(objects,
              HasSubstr("lUpgradeStatus.0 = progress\nlSwDownload.0 = idle\n"
                        "lMacAddress.0 = \"02e0a60a0b0c\"\nlMode.0 = static\n"
                        "lIpAddress.0 = 192.168.100.21\nlNetmask.0 = 255.255.255.0\n"
                        "lGateway.0 = 192.168.100.1\nlPppoeId.0 = \"desk@isp\"\nlPppoePw.0 = \"\"\n"
                        "lDns1st.0 = 10.0.0.53\nlDns2nd.0 = 255.255.255.255\n"));
  // The tools print this when a value's type differs from the one in the MIB file.
  EXPECT_THAT(objects, Not(HasSubstr("Wrong Type")));
  EXPECT_EQ(manage("snmpbulkwalk", kReader, "velmoraORV7700"), walk);
  // SNMP version 1 has no end-of-view value, so the walk ends on an error that the tool prints as
  // "End of MIB". The objects before it must be the same.
  EXPECT_EQ(manage("snmpwalk", " -v1 -c jq", "velmoraORV7700"), objects + "End of MIB\n");

  // lVad exists but has no instance 1, while volume.9 is no object at all. Version 2c tells the
  // two apart within a normal answer; version 1 can only fail the whole request with noSuchName.
  EXPECT_THAT(get("lVad.1 volume.9.0"), ContainsRegex("No Such Instance.*No Such Object"));
  EXPECT_THAT(manage("snmpget", " -v1 -c jq", "lVad.1"), HasSubstr("noSuchName"));
}

TEST_F(RealSnmp, ARefusedRequestChangesNothing) {
  lab::Telephone& phone =
      start_managed({.image = "orv7730m", .settings = {{"SNMP_RW_COMMUNITY", "ours"}}});
  lab.run(3s);
  // The flash must still equal this copy at the end, so whatever the start itself writes has to be
  // over by now.
  const std::string flash = file_content(phone.flash_file());

  // An empty variables column leaves just the valid lPhoneNumber that the loop puts in front. The
  // overlong values miss by one: 16 digits and 8 password characters, where 15 and 7 are stored in
  // SettingsOutlastTheRestartOfTheirOwnRequest. The bytes 41 00 42 have a zero in the middle.
  const struct {
    const char* options;
    const char* variables;
    const char* answer;
  } cases[] = {
      {" -v2c -t0.3 -c mxlorpade", "", "Timeout"},
      {" -v2c -t0.3 -c private", "", "Timeout"},
      {" -v2c -t0.3 -c ''", "", "Timeout"},
      {" -v2c -c jq", "lRestart.0 i 1", "noAccess"},
      {" -v1 -c jq", "", "noSuchName"},
      {" -v2c -c ours", "lPhoneNumber.0 s 1234567890123456", "wrongLength"},
      {" -v2c -c ours", "lPhonePassword.0 s 12345678", "wrongLength"},
      {" -v2c -c ours", "lPppoeId.0 x 410042", "wrongValue"},
      {" -v2c -c ours", "lPacketTime.0 i 300", "wrongValue"},
      {" -v2c -c ours", "lMode.0 i 5", "wrongValue"},
      {" -v2c -c ours", "lMode.0 i -1", "wrongValue"},
      {" -v2c -c ours", "lRestart.0 i 3", "wrongValue"},
      {" -v1 -c ours", "lRestart.0 i 0", "badValue"},
      {" -v2c -c ours", "lDns1st.0 s 1.2.3.4", "wrongType"},
      {" -v2c -c ours", "lKeyVolume.0 i 1", "notWritable"},
      {" -v2c -c ours", "volume.9.0 i 1", "notWritable"},
      {" -v2c -c ours", "voiceCodec.9.0 i 1", "genErr"},
      {" -v2c -c ours", "lVad.1 i 1", "noSuchName"},
  };
  for (const auto& [options, variables, answer] : cases) {
    // Each request starts with a good assignment, so a telephone that applied variables one by one
    // would be left with the number 999.
    const std::string request = std::string("lPhoneNumber.0 s 999 ") + variables;
    // -Ir turns off the tool's own check against the MIB's types and ranges. Otherwise it would
    // refuse the bad values itself and the telephone would never see them.
    EXPECT_THAT(manage("snmpset -Ir", options, request), HasSubstr(answer)) << options << request;
  }
  EXPECT_EQ(get("lModelType.0 lPhoneNumber.0"),
            "lModelType.0 = orv7730m\nlPhoneNumber.0 = \"201\"\n");
  // Compared inside EXPECT_TRUE, so that a failure does not print two whole flash files.
  EXPECT_TRUE(file_content(phone.flash_file()) == flash);
  EXPECT_TRUE(phone.history().resets.empty());
}

TEST_F(RealSnmp, SettingsOutlastTheRestartOfTheirOwnRequest) {
  lab::Telephone& phone = start_managed();
  // lRestart comes first on purpose of the check: the settings after it in the same request must
  // be stored before the telephone goes down.
  EXPECT_THAT(set("lRestart.0 i 1 lPhoneNumber.0 s 123456789012345 lPhonePassword.0 s s3cr3t7 "
                  "lPacketTime.0 i 40 lPreferredCodec.0 i 2 lMode.0 i 0 lDns2nd.0 a 10.1.2.3"),
              StartsWith("lRestart.0 = 1\n"));
  ASSERT_TRUE(comes_back_from_a_reset(phone, 2s));

  // Reads with the write community, and the password is still answered as an empty string. -Ov
  // prints the values alone; the numbers 2 and 0 written above come back as g729a and static.
  EXPECT_EQ(manage("snmpget -Ov", kWriter,
                   "lPhoneNumber.0 lPhonePassword.0 lPacketTime.0 lPreferredCodec.0 lMode.0"),
            "\"123456789012345\"\n\"\"\n40\ng729a\nstatic\n");
  EXPECT_EQ(phone.setting("DNS2"), "10.1.2.3");
  // The password never shows in an answer, so the flash file has to prove that it was stored.
  EXPECT_NE(file_content(phone.flash_file()).find("s3cr3t7"), std::string::npos);
  EXPECT_THAT(phone.console(), AllOf(Not(HasSubstr("s3cr3t7")), Not(HasSubstr("mxlorpade"))));
  set("lMode.0 i 4");
  EXPECT_EQ(phone.setting("NETWORK_MODE"), "PPPS");
}

TEST_F(RealSnmp, WhatCannotBeStoredIsAnsweredWithCommitFailed) {
  lab::Telephone& phone = start_managed();
  // A record that cannot be saved fails the voice coding, which it holds, and no setting.
  phone.shell(R"(sys_setenv "gwconfig", "/nowhere/gwconf")");
  EXPECT_EQ(set("lPhoneNumber.0 s 777 lDns1st.0 a 10.0.0.54"),
            "lPhoneNumber.0 = \"777\"\nlDns1st.0 = 10.0.0.54\n");
  EXPECT_THAT(set("lPacketTime.0 i 77"), HasSubstr("commitFailed"));
  // The refused 77 must not linger in memory either: the packet time still reads 20.
  EXPECT_EQ(get("lPhoneNumber.0 lPacketTime.0"), "lPhoneNumber.0 = \"777\"\nlPacketTime.0 = 20\n");
  EXPECT_EQ(phone.setting("DNS1"), "10.0.0.54");
  phone.shell(R"(sys_setenv "gwconfig", "/etc/gwconf")");

  const std::string before = get("lPhoneNumber.0 lPacketTime.0");
  phone.fault("flash-stuck");

  // The restart stands first in the request, yet the object named as failed is the number that
  // could not be stored, and the restart must not happen.
  EXPECT_THAT(set("lRestart.0 i 1 lPhoneNumber.0 s 999"),
              ContainsRegex("commitFailed.*Failed object: lPhoneNumber"));
  EXPECT_THAT(set("lPacketTime.0 i 77"), HasSubstr("commitFailed"));
  // Gives a restart that was taken up in spite of the failure time to appear in the history.
  lab.run(1500ms);
  EXPECT_EQ(get("lPhoneNumber.0 lPacketTime.0"), before);
  EXPECT_TRUE(phone.history().resets.empty());
}

TEST_F(RealSnmp, AManagerUpgradesTheTelephone) {
  const Image application;
  const std::filesystem::path root = lab.folder() / "tftp";
  std::filesystem::create_directories(root / "desk/new");
  // The telephone finds its image in steps: loadrun.ini leads ORV77XX to desk, orvpath.ini there
  // leads ORV7750K to new, and orvfile.ini there names app.img. The file fetched is thus
  // desk/new/app.img.
  std::ofstream(root / "loadrun.ini") << "[ORV77XX] = desk\r\n";
  std::ofstream(root / "desk/orvpath.ini") << "[ORV7750K] = new\r\n";
  std::ofstream(root / "desk/new/orvfile.ini") << "[PROGRAM]=MAINAPP\r\n[MAINAPP]=app.img\r\n";
  std::ofstream(root / "desk/new/app.img") << application.file();
  spawn(lan, "in.tftpd --foreground --user root --ipv4 --secure " + root.string());
  lab::Telephone& phone = start_managed();
  // The server has to listen before the set below, which starts the download.
  ASSERT_TRUE(comes_to_listen(lan, 69));

  set("lSwDownload.0 i 1 lUpgradeServerIp.0 a 192.168.100.1");
  ASSERT_TRUE(comes_back_from_a_reset(phone, 60s));
  EXPECT_TRUE(phone.has_printed("starting IMG2, version 0207"));
  EXPECT_EQ(get("lUpgradeStatus.0"), "lUpgradeStatus.0 = success\n");
}

TEST_F(RealSnmp, TheTrapReceiverGetsTheThreeTraps) {
  // Without an authCommunity line snmptrapd drops what it receives. -C keeps it from reading
  // configuration files, so the line is given as an option.
  Peer& receiver = spawn(lan, isolated("snmptrapd -f -C -n -Le -OQs '--authCommunity=log public'"));
  lab::Telephone& phone = start_managed();
  // Traps are sent once over UDP, so the receiver must be listening before the telephone learns
  // its address.
  ASSERT_TRUE(comes_to_listen(lan, 162));
  set("lTrapServer.0 a 192.168.100.1");

  // Asks for five kinds, with 0 and 4 ahead of the rest, while the receiver is expected to name
  // three traps in order. The last of these, linkError, is the one waited for.
  for (const char kind : std::string("04123")) phone.shell(std::string("orv7700_TrapSend ") + kind);
  ASSERT_TRUE(comes_to_say(receiver, "linkError"));
  EXPECT_THAT(receiver.output(),
              AllOf(ContainsRegex("internet.2.1.1.3.0 = .*internet.6.3.1.1.4.1.0 = phoneConnect.*"
                                  "= phoneDisconnect.*= linkError"),
                    Not(HasSubstr("status."))));
}

}  // namespace
}  // namespace tests
