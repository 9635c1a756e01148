// The SNMP traps, which a developer sends from the shell, as a trap receiver gets them.
#include "base/hex.h"
#include "lab/tftp_server.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class SnmpTraps : public Registered {
 protected:
  void SetUp() override {
    phone_setup.settings["TRAP_IP"] = host.address().text().c_str();
    Registered::SetUp();
  }

  /// Each trap that arrives, in hexadecimal.
  std::vector<std::string> traps_after(const std::string& line) {
    received.clear();
    phone().shell(line);
    lab.run(100ms);
    return received;
  }

  std::vector<std::string> received;
  lab::UdpSocket receiver{host, 162, [this](const lab::Datagram& datagram) {
                            std::string digits(2 * datagram.payload.size(), ' ');
                            base::to_hex(datagram.payload, digits);
                            received.push_back(digits);
                          }};
};

// An SNMPv2-Trap of the community "public" whose request identifier counts up from 0x40000002,
// with sysUpTime.0 and, as snmpTrapOID.0, the kind's identifier under the private subtree.
TEST_F(SnmpTraps, EachKindSendsItsTrapWithTheNextRequestIdentifier) {
  const std::string version_and_community =
      "020101"
      "04067075626c6963";
  const std::string up_time = "06082b0601020101030043";
  const std::string trap_oid = "060a2b06010603010104010006";
  // 1.3.6.1.4.1.99731.4.6.301.7, then the kind.
  const std::string status = "0e2b06010401868b130406822d07";
  std::uint32_t request = 0x40000002;
  for (const int kind : {2, 2, 1, 3}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> traps = traps_after("orv7700_TrapSend " + std::to_string(kind));
    ASSERT_EQ(traps.size(), 1U);
    char request_id[16];
    std::snprintf(request_id, sizeof request_id, "0204%08x", request++);
    EXPECT_THAT(traps[0], HasSubstr(version_and_community + "a7"));
    EXPECT_THAT(traps[0], HasSubstr(std::string(request_id) + "020100020100"));
    EXPECT_THAT(traps[0], HasSubstr(up_time));
    EXPECT_TRUE(traps[0].ends_with(trap_oid + status + "0" + std::to_string(kind)));
  }
  for (const char* kind : {"0", "4"})
    EXPECT_THAT(traps_after(std::string("orv7700_TrapSend ") + kind), IsEmpty());
  phone().shell("socketRefuse 1");
  EXPECT_THAT(traps_after("orv7700_TrapSend 1"), IsEmpty()) << "without a socket";
  EXPECT_TRUE(phone().has_printed("SNMP: Unable to open socket\n"));
}

// The trap's sysUpTime is the calendar's time in hundredths of a second, on 31 bits.
TEST_F(SnmpTraps, TheTimeOfATrapIsTheCalendarsInHundredthsOfASecond) {
  const std::string now = phone().shell("currentTime");
  const long long milliseconds = std::stoll(now.substr(now.find("value = ") + 8));
  const std::vector<std::string> traps = traps_after("orv7700_TrapSend 1");
  ASSERT_EQ(traps.size(), 1U);
  const std::string up_time = "06082b0601020101030043";
  const std::size_t at = traps[0].find(up_time) + up_time.size();
  const std::size_t length = std::stoul(traps[0].substr(at, 2), nullptr, 16);
  const long long ticks = std::stoll(traps[0].substr(at + 2, 2 * length), nullptr, 16);
  EXPECT_NEAR(static_cast<double>(ticks),
              static_cast<double>(milliseconds / 1000 * 100 & 0x7FFFFFFF), 100);
}

using Octets = std::vector<std::uint8_t>;

Octets element(std::uint8_t tag, const std::vector<Octets>& parts) {
  Octets whole;
  for (const Octets& part : parts) whole.insert(whole.end(), part.begin(), part.end());
  whole.insert(whole.begin(), {tag, static_cast<std::uint8_t>(whole.size())});
  return whole;
}

/// Of the private subtree's object group.object, instance `instance`.
Octets name_of(std::uint8_t group, std::uint8_t object, std::uint8_t instance = 0) {
  return {6, 15, 0x2B, 6, 1, 4, 1, 0x86, 0x8B, 0x13, 4, 6, 0x82, 0x2D, group, object, instance};
}

std::string hex(const Octets& bytes) {
  std::string digits(2 * bytes.size(), ' ');
  base::to_hex(bytes, digits);
  return digits;
}

class SnmpMib : public Registered {
 protected:
  void SetUp() override {
    phone_setup.settings.insert({{"HWA_0", "02:E0:A6:0A:0B:0C"},
                                 {"UPGRADE", "progress"},
                                 {"DNS1", "10.1.2.3"},
                                 {"PHONE_PASS", "5873"}});
    Registered::SetUp();
  }

  /// The answer to a GET of each name, in hexadecimal.
  std::string get(const std::vector<Octets>& names, int extension = 201) {
    std::vector<Octets> bindings;
    for (const Octets& name : names) bindings.push_back(element(0x30, {name, {5, 0}}));
    return ask(0xA0, text_of("jq"), bindings, extension);
  }

  std::string set(const Octets& name, const Octets& value) {
    return ask(0xA3, text_of("mxlorpade"), {element(0x30, {name, value})});
  }

  static Octets text_of(std::string_view value) {
    Octets bytes{4, static_cast<std::uint8_t>(value.size())};
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
  }

  std::string ask(std::uint8_t type, const Octets& community, const std::vector<Octets>& bindings,
                  int extension = 201) {
    const Octets request =
        element(0x30, {{2, 1, 1},
                       community,
                       element(type, {{2, 1, 9, 2, 1, 0, 2, 1, 0}, element(0x30, bindings)})});
    answer.clear();
    manager.send({address_of(extension), 161}, request);
    // A set that changes the flash is answered once it is stored.
    if (!lab.run_until([&] { return !answer.empty(); }, 10s)) return "no answer";
    return answer;
  }

  std::string answer;
  lab::UdpSocket manager{host, 0, [this](const lab::Datagram& datagram) {
                           answer = hex({datagram.payload.begin(), datagram.payload.end()});
                         }};
};

// Each object of the private subtree at instance 0, with the value that the Part's table gives it.
TEST_F(SnmpMib, AGetGivesEachObjectItsValue) {
  const auto text = text_of;
  const struct {
    std::uint8_t group;
    std::uint8_t object;
    Octets value;
  } objects[] = {
      {1, 1, {0x40, 4, 192, 168, 100, 2}},  // the call server
      {1, 2, text("201")},
      {1, 3, text("")},  // never the password
      {1, 4, {2, 2, 0x17, 0x70}},
      {1, 5, {2, 1, 3}},  // an ORV7750K
      {2, 2, {2, 2, 0x23, 0x28}},
      {4, 2, {2, 1, 2}},  // in progress
      {4, 3, {2, 1, 0}},
      {5, 1, text("02e0a60a0b0c")},
      {5, 3, {0x40, 4, 192, 168, 100, 21}},
      {5, 4, {0x40, 4, 255, 255, 255, 0}},
      {5, 7, text("")},
      {5, 8, {0x40, 4, 10, 1, 2, 3}},
      {6, 1, {2, 1, 0}},
  };
  for (const auto& each : objects) {
    const Octets binding = element(0x30, {name_of(each.group, each.object), each.value});
    EXPECT_THAT(get({name_of(each.group, each.object)}), HasSubstr(hex(binding)))
        << int{each.group} << "." << int{each.object};
  }
  EXPECT_FALSE(phone().has_printed("Could not add ORV7700 MIB"));
  EXPECT_TRUE(phone().has_printed("[BOOTMSG] SNMP: Success initalized.\n"));
  // Another instance than 0 is not there.
  EXPECT_THAT(get({name_of(4, 2, 1)}),
              HasSubstr(hex(element(0x30, {name_of(4, 2, 1), {0x81, 0}}))));
}

// The objects that follow a setting as it changes: each volume step of the first channel, the
// display's language, the upgrade's state and the addresses, of which one that is missing reads
// as 255.255.255.255.
TEST_F(SnmpMib, AGetGivesTheValueThatEachSettingHasNow) {
  const auto text = text_of;
  const auto integer = [](std::uint8_t value) { return Octets{2, 1, value}; };
  phone().shell("set_volume_all 1, 2, 3, 4, 5, 6, 7, 0");
  const struct {
    const char* line;
    std::uint8_t group;
    std::uint8_t object;
    Octets value;
  } objects[] = {
      {"", 3, 1, integer(1)},
      {"", 3, 2, integer(2)},
      {"", 3, 3, integer(3)},
      {"", 3, 4, integer(4)},
      {"", 3, 5, integer(5)},
      {"", 3, 6, integer(6)},
      {"", 3, 7, integer(7)},
      {"", 3, 8, integer(0)},
      {R"(sys_setenv "LCD_TYPE", "KOR")", 1, 6, integer(1)},
      {R"(sys_setenv "LCD_TYPE", "ENG")", 1, 6, integer(2)},
      {R"(sys_setenv "LCD_TYPE", "JPN")", 1, 6, integer(0)},
      {R"(sys_setenv "UPGRADE", "Fail")", 4, 2, integer(0)},
      {R"(sys_setenv "UPGRADE", "success")", 4, 2, integer(1)},
      {R"(sys_setenv "UPGRADE", "NONE")", 4, 2, integer(3)},
      {R"(sys_unsetenv "UPGRADE")", 4, 2, integer(3)},
      {R"(sys_setenv "IPA_SVR", "10.9.8.7")", 4, 1, {0x40, 4, 10, 9, 8, 7}},
      {R"(sys_setenv "NETWORK_MODE", "DHCP")", 5, 2, integer(2)},
      {R"(sys_setenv "NETWORK_MODE", "PPPD")", 5, 2, integer(3)},
      {R"(sys_setenv "NETWORK_MODE", "AUTO")", 5, 2, integer(0)},
      {"", 5, 5, {0x40, 4, 192, 168, 100, 1}},
      {R"(sys_setenv "ADSL_ID", "someone")", 5, 6, text("someone")},
      {R"(sys_unsetenv "DNS2")", 5, 9, {0x40, 4, 255, 255, 255, 255}},
      {R"(sys_setenv "DNS2", "10.4.5.6")", 5, 9, {0x40, 4, 10, 4, 5, 6}},
      {R"(sys_setenv "TRAP_IP", "10.0.0.162")", 5, 10, {0x40, 4, 10, 0, 0, 162}},
  };
  for (const auto& each : objects) {
    if (*each.line != '\0') phone().shell(each.line);
    const Octets binding = element(0x30, {name_of(each.group, each.object), each.value});
    EXPECT_THAT(get({name_of(each.group, each.object)}), HasSubstr(hex(binding)))
        << int{each.group} << "." << int{each.object} << " after " << each.line;
  }
}

// The model type is 3 for the 7750K, 2 for the 7740K, which the same image tells by its board
// type, and 1 for the 7730M.
TEST_F(SnmpMib, TheModelTypeIsThatOfTheImageAndTheBoard) {
  const struct {
    const char* image;
    const char* board;
    std::uint8_t type;
  } models[] = {{"orv7750k", "0", 2}, {"orv7730m", "1", 1}};
  int number = 202;
  for (const auto& each : models) {
    start(extension(number++, {.image = each.image, .settings = {{"BOARD_TYPE", each.board}}}));
  }
  ASSERT_TRUE(lab.run_until(
      [&] { return server.has_registered("202") && server.has_registered("203"); }, 60s));
  number = 202;
  for (const auto& each : models) {
    EXPECT_THAT(get({name_of(1, 5)}, number++),
                HasSubstr(hex(element(0x30, {name_of(1, 5), {2, 1, each.type}}))))
        << each.image << " on board " << each.board;
  }
}

// A community that is taken back is answered no more; an access other than read-only (1) and
// read-write (2) is refused with 2.
TEST_F(SnmpMib, ACommunityThatIsTakenBackIsAnsweredNoMore) {
  const Octets port = name_of(1, 4);
  for (const char* line : {R"(del_community_name 0, "jq")", R"(del_community_name 3, "jq")"}) {
    EXPECT_THAT(phone().shell(line), HasSubstr("value = 2 ")) << line;
  }
  EXPECT_NE(get({port}), "no answer");
  EXPECT_THAT(phone().shell(R"(del_community_name 1, "jq")"), HasSubstr("value = 0 "));
  EXPECT_EQ(get({port}), "no answer");
  EXPECT_THAT(phone().shell(R"(del_community_name 2, "mxlorpade")"), HasSubstr("value = 0 "));
  EXPECT_EQ(set(name_of(2, 3), {2, 1, 20}), "no answer");
  phone().shell(R"(set_community_name "jq", "mxlorpade")");
  EXPECT_NE(get({port}), "no answer");
  EXPECT_THAT(set(name_of(2, 3), {2, 1, 20}), HasSubstr("020109020100020100"));
}

// What a SET stores, and what it refuses: wrongValue (10) out of range, wrongLength (8) too long.
TEST_F(SnmpMib, ASetStoresWhatIsInRangeAndRefusesTheRest) {
  const std::string ok = "020109020100020100";
  const std::string wrong_value = "02010902010a020101";
  const std::string wrong_length = "020109020108020101";
  const struct {
    std::uint8_t group;
    std::uint8_t object;
    Octets value;
    std::string status;
  } sets[] = {
      {2, 3, {2, 1, 20}, ok},
      {2, 3, {2, 2, 0x01, 0x2C}, wrong_value},  // 300 ms
      {2, 3, {2, 2, 0x01, 0x00}, wrong_value},  // 256 ms
      {2, 3, {2, 2, 0x00, 0xFF}, ok},
      {5, 2, {2, 1, 0}, ok},  // changes nothing
      {5, 2, {2, 1, 5}, wrong_value},
      {1, 2, text_of("123456789012345"), ok},
      {1, 2, text_of("1234567890123456"), wrong_length},
      {6, 1, {2, 1, 3}, wrong_value},
  };
  for (const auto& each : sets) {
    EXPECT_THAT(set(name_of(each.group, each.object), each.value), HasSubstr(each.status))
        << int{each.group} << "." << int{each.object} << " " << hex(each.value);
  }
  EXPECT_THAT(get({name_of(2, 3)}),
              HasSubstr(hex(element(0x30, {name_of(2, 3), {2, 2, 0x00, 0xFF}}))));
  EXPECT_THAT(get({name_of(1, 2)}),
              HasSubstr(hex(element(0x30, {name_of(1, 2), text_of("123456789012345")}))));
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "STATIC");
  EXPECT_THAT(set(name_of(5, 2), {2, 1, 4}), HasSubstr(ok));
  EXPECT_EQ(phone().setting("NETWORK_MODE"), "PPPS");
  EXPECT_TRUE(phone().history().resets.empty());

  const lab::Time ordered = lab.now();
  EXPECT_THAT(set(name_of(6, 1), {2, 1, 1}), HasSubstr(ok));
  ASSERT_TRUE(lab.run_until([&] { return !phone().history().resets.empty(); }, 3s));
  const auto after = std::chrono::duration<double>(phone().history().resets[0].at - ordered);
  EXPECT_NEAR(after.count(), 1.0, 0.3);
}

// A set of the call server's, the voice coding's or the network's objects stores the record and
// says so on the console; the upgrade's does not. What was stored is there after a restart.
TEST_F(SnmpMib, ASetOfARecordGroupStoresTheRecordAndSaysOk) {
  const struct {
    std::uint8_t group;
    std::uint8_t object;
    Octets value;
    bool stores;
  } sets[] = {
      {1, 2, text_of("777"), true},
      {2, 3, {2, 1, 30}, true},
      {5, 6, text_of("someone"), true},
      {4, 1, {0x40, 4, 192, 168, 100, 2}, false},
  };
  for (const auto& each : sets) {
    phone().history().console.clear();
    EXPECT_THAT(set(name_of(each.group, each.object), each.value), HasSubstr("020109020100020100"));
    EXPECT_EQ(phone().has_printed("OK\n"), each.stores) << int{each.group};
  }
  phone().power_cycle();
  ASSERT_TRUE(comes_to_print(phone(), "[BOOTMSG] TM: TaskMonitoring Enabled", 60s));
  lab.run(1s);
  EXPECT_THAT(get({name_of(2, 3)}), HasSubstr(hex(element(0x30, {name_of(2, 3), {2, 1, 30}}))));
}

// The voice-coding bytes of the record, each set and read back, and each refused beyond its range.
TEST_F(SnmpMib, EachVoiceCodingObjectTakesItsRangeAndReadsBack) {
  const struct {
    std::uint8_t object;
    std::uint8_t value;
    std::uint8_t beyond;
  } objects[] = {{1, 5, 6}, {4, 1, 2}, {5, 1, 2}, {6, 1, 2}, {7, 1, 2}, {8, 1, 2}};
  for (const auto& each : objects) {
    EXPECT_THAT(set(name_of(2, each.object), {2, 1, each.value}), HasSubstr("020109020100020100"))
        << int{each.object};
    EXPECT_THAT(set(name_of(2, each.object), {2, 1, each.beyond}), HasSubstr("02010902010a020101"))
        << int{each.object};
  }
  for (const auto& each : objects) {
    EXPECT_THAT(get({name_of(2, each.object)}),
                HasSubstr(hex(element(0x30, {name_of(2, each.object), {2, 1, each.value}}))))
        << int{each.object};
  }
}

// The download object: 0 does nothing, 1 starts a full upgrade from the upgrade server a second
// later.
TEST_F(SnmpMib, TheDownloadObjectStartsAFullUpgradeFromTheUpgradeServer) {
  lab::TftpServer tftp(host);
  EXPECT_THAT(set(name_of(4, 1), {0x40, 4, 192, 168, 100, 2}), HasSubstr("020109020100020100"));
  EXPECT_EQ(phone().setting("IPA_SVR"), "192.168.100.2");
  EXPECT_THAT(set(name_of(4, 3), {2, 1, 0}), HasSubstr("020109020100020100"));
  lab.run(3s);
  EXPECT_THAT(tftp.requests(), IsEmpty());
  EXPECT_THAT(set(name_of(4, 3), {2, 1, 2}), HasSubstr("02010902010a020101"));
  EXPECT_THAT(set(name_of(4, 3), {2, 1, 1}), HasSubstr("020109020100020100"));
  lab.run(900ms);
  EXPECT_THAT(tftp.requests(), IsEmpty()) << "not before a second";
  lab.run(300ms);
  ASSERT_FALSE(tftp.requests().empty());
  EXPECT_EQ(tftp.requests().front(), "loadrun.ini");

  // The shell starts the same task, once the upgrade that found no files has ended.
  lab.run(20s);
  const std::size_t asked = tftp.requests().size();
  EXPECT_THAT(phone().shell("upgrade_task_init"), HasSubstr("value = 0 "));
  lab.run(900ms);
  EXPECT_EQ(tftp.requests().size(), asked);
  lab.run(300ms);
  ASSERT_GT(tftp.requests().size(), asked);
  EXPECT_EQ(tftp.requests()[asked], "loadrun.ini");
}

}  // namespace
}  // namespace tests
