// The VLAN trunks, and the command and the file that change the switch by hand.
#include <set>
#include <sstream>

#include "lab/tftp_server.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using lab::VlanTag;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr base::Ipv4Address kPcAddress{192, 168, 100, 250};
constexpr VlanTag kVoice{100, 5};
constexpr VlanTag kData{200, 1};

std::string text_of(std::optional<VlanTag> tag) {
  return tag ? std::to_string(tag->id) + "/" + std::to_string(tag->priority) : "none";
}

/// The tags on the IP packets from one address.
std::set<std::string> tags_from(base::Ipv4Address source, const lab::Capture& capture) {
  std::set<std::string> tags;
  for (const lab::SeenFrame& seen : capture.frames()) {
    const auto packet = lab::read_ip(seen.bytes);
    if (packet && packet->from == source) tags.insert(text_of(packet->ethernet.vlan));
  }
  return tags;
}

struct Trunk {
  const char* name;
  std::optional<VlanTag> phone;
  std::optional<VlanTag> pc;

  [[nodiscard]] lab::Settings settings() const {
    lab::Settings all;
    for (const auto& [suffix, tag] : {std::pair{"LAN2VIRT", phone}, std::pair{"LAN2PC", pc}}) {
      if (!tag) continue;
      all[std::string("VLAN_ENABLE_") + suffix] = "1";
      all[std::string("VLAN_ID_") + suffix] = std::to_string(tag->id);
      all[std::string("VLAN_PRI_") + suffix] = std::to_string(tag->priority);
    }
    return all;
  }
};

class Trunks : public SystemTest, public testing::WithParamInterface<Trunk> {};

TEST_P(Trunks, TagOnlyTheLanSideAndCarryACallAndThePc) {
  const Trunk& trunk = GetParam();
  lab::IpHost voice_host(lab.lan(), kServerAddress, trunk.phone);
  lab::IpHost data_host(lab.lan(), {192, 168, 100, 3}, trunk.pc);
  lab::CallServer server(voice_host, {});
  lab::Telephone& caller = start(extension(201, {.settings = trunk.settings()}));
  lab::Telephone& callee = start(extension(202, {.settings = trunk.settings()}));
  lab::IpHost pc(caller.pc(), kPcAddress);
  const lab::Capture on_lan(lab.lan());
  const lab::Capture on_pc(caller.pc());
  ASSERT_TRUE(lab.run_until(
      [&] { return server.has_registered("201") && server.has_registered("202"); }, 60s));
  lab.run(1s);

  caller.lift();
  caller.dial("202");
  ASSERT_TRUE(comes_to_show(callee, "Call from", 2s));
  callee.lift();
  pc.ping(data_host.address());
  lab.run(1s);

  for (const int extension : {201, 202}) {
    const auto is_voice = [&](const lab::SeenFrame& seen) {
      const auto udp = lab::read_udp(seen.bytes);
      return udp && udp->to == base::Endpoint{address_of(extension), 9000};
    };
    EXPECT_GT(std::ranges::count_if(on_lan.frames(), is_voice), 20);
    EXPECT_THAT(tags_from(address_of(extension), on_lan), ElementsAre(text_of(trunk.phone)));
  }
  EXPECT_EQ(pc.echo_replies(), 1);
  EXPECT_THAT(tags_from(kPcAddress, on_lan), ElementsAre(text_of(trunk.pc)));
  EXPECT_THAT(tags_from(data_host.address(), on_pc), ElementsAre("none"));
  EXPECT_THAT(tags_from(address_of(202), on_pc), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Vlan, Trunks,
                         testing::Values(Trunk{"Phone", kVoice, {}}, Trunk{"Pc", {}, kData},
                                         Trunk{"Both", kVoice, kData}),
                         [](const auto& each) { return each.param.name; });

using VlanAtStart = SystemTest;

// A trunk is set up at start only for ids 2 to 4094, and an unusable id on one side leaves the
// other side untagged as well. Each port's VLAN and priority are shown as "id/priority".
TEST_F(VlanAtStart, OnlyIdsFromTwoTo4094SetUpATrunk) {
  constexpr VlanTag kPc{4094, 3};
  const struct {
    Trunk trunk;
    const char* ports;
  } cases[] = {
      {{"", {}, {}}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", VlanTag{1, 4}, {}}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", VlanTag{2, 4}, {}}, "LAN 1/0 PC 1/0 host 2/4"},
      {{"", VlanTag{4094, 4}, {}}, "LAN 1/0 PC 1/0 host 4094/4"},
      {{"", VlanTag{4095, 4}, {}}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", {}, VlanTag{1, 4}}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", {}, VlanTag{2, 4}}, "LAN 1/0 PC 2/4 host 1/0"},
      {{"", {}, kPc}, "LAN 1/0 PC 4094/3 host 1/0"},
      {{"", {}, VlanTag{4095, 4}}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", kVoice, VlanTag{4095, 4}}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", VlanTag{1, 4}, kPc}, "LAN 1/0 PC 1/0 host 1/0"},
      {{"", kVoice, kPc}, "LAN 4094/0 PC 4094/3 host 100/5"},
  };
  int number = 201;
  for (const auto& each : cases) start(extension(number++, {.settings = each.trunk.settings()}));
  const auto& phones = lab.telephones();
  ASSERT_TRUE(lab.run_until(
      [&] {
        return std::ranges::all_of(phones, [](auto& one) { return one->shows("NETWORK CONNECT"); });
      },
      30s));
  const auto ports_of = [](lab::Telephone& phone) {
    std::istringstream dump(phone.shell("eswitchCamDump"));
    std::string shown;
    char name[8];
    int id = 0;
    int priority = 0;
    for (std::string line; std::getline(dump, line);) {
      if (std::sscanf(line.c_str(), "port %7[^:]: VLAN %d, priority %d", name, &id, &priority) !=
          3) {
        continue;
      }
      shown += (shown.empty() ? "" : " ") + std::string(name) + " " + std::to_string(id) + "/" +
               std::to_string(priority);
    }
    return shown;
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Trunk& trunk = cases[index].trunk;
    EXPECT_EQ(ports_of(*phones[index]), cases[index].ports)
        << text_of(trunk.phone) << " " << text_of(trunk.pc);
  }
}

using VlanInNatMode = SystemTest;

// In NAT mode the switch is not the telephone's to set: the shell's routine leaves it and answers
// with the network type, 1.
TEST_F(VlanInNatMode, TheShellsRoutineAnswersWithTheNetworkType) {
  lab::Telephone& phone = start(extension(201, {.settings = {{"NET_NAT_MODE", "TRUE"}}}));
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
  EXPECT_THAT(phone.shell("ORV77XX_get_network_type"), HasSubstr("value = 1 "));
  for (const char* line : {"vlan_cmd 1, 400, 4, 6", "vlan_cmd 0, 400, 4, 6"}) {
    EXPECT_THAT(phone.shell(line), HasSubstr("value = 1 ")) << line;
  }
}

class VlanByHand : public SystemTest {
 protected:
  void SetUp() override { ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT")); }

  std::string vlan(const std::string& words) { return phone.shell("dbgcmd \"vlan " + words + '"'); }

  /// The tags on the telephone's answer to a ping from inside a VLAN.
  std::set<std::string> answer_tags(VlanTag tag) {
    lab::IpHost asker(lab.lan(), {192, 168, 100, 4}, tag);
    const lab::Capture capture(lab.lan());
    asker.ping(address_of(201));
    lab.run(100ms);
    return tags_from(address_of(201), capture);
  }

  lab::Telephone& phone = start(
      extension(201, {.settings = {{"IPA_SVR", "192.168.100.3"}, {"VLAN_CFG", "site/vlan.cnf"}}}));
};

TEST_F(VlanByHand, TheCommandChangesTheSwitchAndAWrongOneChangesNothing) {
  const std::string before = phone.shell("eswitchCamDump");
  const struct {
    const char* words;
    bool error;
    bool usage;
  } refused[] = {
      {"", false, true},
      {"route add 0 LAN NONE", false, true},
      {"route add 100 LAN|WAN NONE", false, true},
      {"route add 100 LAN", false, true},
      {"route add 100 LAN PC", true, false},
      {"cfg WAN pvid 5", false, true},
      {"cfg PC pvid 4095", true, true},
      {"cfg PC pvid", false, true},
      {"cfg VIRT priority 8 0", false, true},
  };
  for (const auto& each : refused) {
    const std::string said = vlan(each.words);
    EXPECT_EQ(said.find("ERROR\n") != std::string::npos, each.error) << each.words;
    EXPECT_EQ(said.find("<pvid> is a value between 1 and 4094\n") != std::string::npos, each.usage)
        << each.words;
  }
  EXPECT_EQ(phone.shell("eswitchCamDump"), before);

  for (const char* words : {"route add 100 LAN|VIRT VIRT", "cfg VIRT pvid 100",
                            "cfg VIRT priority 0 6", "cfg LAN drop_untagged on"}) {
    EXPECT_THAT(vlan(words), HasSubstr("OK\n")) << words;
  }
  EXPECT_THAT(answer_tags(kVoice), ElementsAre("100/6"));
  EXPECT_THAT(vlan("route del 100"), HasSubstr("OK\n"));
  EXPECT_THAT(answer_tags(kVoice), testing::IsEmpty());
}

TEST_F(VlanByHand, AFileIsAppliedCommandByCommandAndItsFaultsAreReportedByLine) {
  EXPECT_THAT(
      phone.shell(R"(hwu_vlan_read_file "ffs:/etc/vlan.cnf")"),
      HasSubstr("Reading in VLAN configuration file\nWarning: failed to retrieve/read file\n"));
  EXPECT_THAT(phone.shell(R"(hwu_vlan_read_file "ffs:/etc/vlan.cnf")"),
              HasSubstr("Warning: failed to retrieve/read file"));
  EXPECT_THAT(phone.shell(R"(hwu_vlan_read_file "ffs:/etc/gwconf")"), HasSubstr("= 1 "));

  lab::IpHost file_host(lab.lan(), {192, 168, 100, 3});
  lab::TftpServer tftp(file_host);
  tftp.put("site/vlan.cnf",
           "# The voice VLAN\n"
           "route add 100 \n"
           "\tLAN|VIRT VIRT\n"
           "cfg VIRT pvid 100\r\n"
           "\n"
           "# route del 100\n"
           "cfg VIRT pvid 5000\n"
           "bridge up\n"
           "cfg VIRT priority 0 3\n"
           "cfg VIRT priority 0 7");
  phone.shell("hwu_vlan_read_file");
  EXPECT_THAT(phone.shell("hwu_vlan_parse_file"),
              AllOf(HasSubstr("Vlan configuration: invalid PVID on line 7\n"
                              "Vlan configuration: parse errror on line 8\n"),
                    Not(HasSubstr("OK"))));
  EXPECT_THAT(answer_tags(kVoice), ElementsAre("100/3"));
}

// A comment may follow an applied line; a command that reaches seven words ends the file, without
// being applied itself, since from the seventh word on no line end is looked for.
class VlanFileWithALongLine : public VlanByHand {
 protected:
  void expect_file_ends_at(const std::string& long_line) {
    lab::IpHost file_host(lab.lan(), {192, 168, 100, 3});
    lab::TftpServer tftp(file_host);
    tftp.put("site/vlan.cnf",
             "cfg VIRT pvid 100\n"
             "# cfg VIRT pvid 5000\n"
             "cfg VIRT pvid 4095\n" +
                 long_line +
                 "\ncfg VIRT pvid 200\n"
                 "route del 100\n");
    phone.shell("hwu_vlan_read_file");
    const std::string said = phone.shell("hwu_vlan_parse_file");
    EXPECT_THAT(said, HasSubstr("Vlan configuration: invalid PVID on line 3\n"));
    EXPECT_EQ(said.find("Vlan configuration:"), said.rfind("Vlan configuration:")) << said;
    const std::string table = phone.shell("eswitchCamDump");
    EXPECT_THAT(table, HasSubstr("port host: VLAN 100,"));
    EXPECT_THAT(table, Not(HasSubstr("VLAN 200:")));
  }
};

TEST_F(VlanFileWithALongLine, OfSevenWordsEndsTheFile) {
  expect_file_ends_at("route add 200 LAN|VIRT VIRT one two");
}

TEST_F(VlanFileWithALongLine, OfMoreThanSevenWordsEndsTheFile) {
  expect_file_ends_at("route add 200 LAN|VIRT VIRT one two three");
}

// A word of the file runs from its first letter or digit to its last, and is cut after 29
// characters. A last line without its line end is not applied.
TEST_F(VlanByHand, AFileWordRunsFromItsFirstToItsLastLetterOrDigitForTwentyNineCharacters) {
  lab::IpHost file_host(lab.lan(), {192, 168, 100, 3});
  lab::TftpServer tftp(file_host);
  tftp.put("site/vlan.cnf",
           "cfg (VIRT) \"pvid\" 000000000000000000000000000300;\n"
           "cfg VIRT pvidz 200\n"
           "route del 1");
  phone.shell("hwu_vlan_read_file");
  EXPECT_THAT(phone.shell("hwu_vlan_parse_file"),
              testing::StartsWith("Vlan configuration: unrecognized option on line 2\nvalue = "));
  EXPECT_THAT(phone.shell("eswitchCamDump"), HasSubstr("port host: VLAN 30,"));
}

// A file is fetched from the server of IPA_SVR whole, in blocks of 512 bytes, or not at all: a
// transfer that the server breaks off, an empty file and a missing one give nothing. A name with
// no directory in it is asked for only when a server directory is set.
TEST_F(VlanByHand, AFileComesFromTheServerWholeOrNotAtAll) {
  lab::IpHost file_host(lab.lan(), {192, 168, 100, 3});
  lab::TftpServer tftp(file_host);
  const std::vector<std::uint8_t> bytes(1300, 0x5A);
  tftp.put("site/a.bin", std::span(bytes));
  tftp.put("site\\b.bin", std::span(bytes).first(1024));
  tftp.put("c.bin", std::span(bytes).first(512));
  tftp.put("site/empty.bin", "");
  const auto fetched = [&](const std::string& name) {
    return phone.shell("hwu_retrieve_tftp_image \"" + name + '"');
  };
  EXPECT_THAT(fetched("site/a.bin"), HasSubstr("value = 1300 "));
  EXPECT_THAT(fetched("site\\\\b.bin"), HasSubstr("value = 1024 "));
  EXPECT_THAT(fetched("c.bin"), HasSubstr("value = 0 "));
  EXPECT_THAT(tftp.requests(), ElementsAre("site/a.bin", "site\\b.bin")) << "no directory set";
  phone.shell(R"(sys_setenv "FTP_SERVER_DIR", "elsewhere")");
  EXPECT_THAT(fetched("c.bin"), HasSubstr("value = 512 "));
  ASSERT_FALSE(tftp.requests().empty());
  EXPECT_EQ(tftp.requests().back(), "c.bin") << "asked for as it is named";
  EXPECT_THAT(phone.shell(R"(hwu_vlan_read_file "site/empty.bin")"),
              HasSubstr("Warning: failed to retrieve/read file"));
  EXPECT_THAT(fetched("site/missing.bin"), HasSubstr("value = 0 "));
  tftp.break_off_at(2);
  EXPECT_THAT(fetched("site/a.bin"), HasSubstr("value = 0 "));
  tftp.break_off_at(std::nullopt);
  EXPECT_THAT(phone.shell(R"(hwu_vlan_read_file "site/a.bin")"),
              HasSubstr("Source: TFTP server, file: site/a.bin\n"));
  // Nothing larger than the flash is taken.
  const std::vector<std::uint8_t> larger((std::size_t{4} << 20U) + 1, 0x5A);
  tftp.put("site/largest.bin", std::span(larger).first(larger.size() - 1));
  tftp.put("site/larger.bin", std::span(larger));
  EXPECT_THAT(fetched("site/largest.bin"), HasSubstr("value = 4194304 "));
  EXPECT_THAT(fetched("site/larger.bin"), HasSubstr("value = 0 "));
  phone.shell(R"(sys_unsetenv "IPA_SVR")");
  const std::size_t asked = tftp.requests().size();
  EXPECT_THAT(fetched("site/a.bin"), HasSubstr("value = 0 "));
  EXPECT_EQ(tftp.requests().size(), asked) << "no server";
}

// Each read gives its file back to the file system, which has room for five open files.
TEST_F(VlanByHand, EachReadOfAFlashFileClosesIt) {
  for (int read = 0; read < 6; ++read) {
    EXPECT_THAT(phone.shell(R"(hwu_vlan_read_file "ffs:/etc/gwconf")"),
                testing::EndsWith("\nvalue = 1 = 0x1\n"))
        << read;
  }
}

// A file whose transfer breaks off leaves nothing to apply, not even the part that came.
TEST_F(VlanByHand, AFileThatComesOnlyInPartIsNotApplied) {
  lab::IpHost file_host(lab.lan(), {192, 168, 100, 3});
  lab::TftpServer tftp(file_host);
  std::string file = "cfg VIRT pvid 100\n";
  while (file.size() < 1000) file += "# A comment that fills the file beyond its first block.\n";
  tftp.put("site/vlan.cnf", file);
  tftp.break_off_at(2);
  EXPECT_THAT(phone.shell("hwu_vlan_read_file"),
              AllOf(HasSubstr("Warning: failed to retrieve/read file\n"), HasSubstr("value = 0 ")));
  phone.shell("hwu_vlan_parse_file");
  EXPECT_THAT(phone.shell("eswitchCamDump"), HasSubstr("port host: VLAN 1,"));
}

// The set-ups that a developer may call from the shell, one after another, each as the switch shows
// it: the port lines give each port's VLAN and the priority of its untagged frames.
TEST_F(VlanByHand, EachShellSetUpLeavesTheSwitchAsItSays) {
  const auto switch_table = [&] {
    std::istringstream dump(phone.shell("eswitchCamDump"));
    std::string shown;
    for (std::string line; std::getline(dump, line);) {
      if (line.starts_with("port ") || line.starts_with("VLAN ")) shown += line + '\n';
    }
    return shown;
  };
  const auto vlan_line = [](int id, int members, int untagged, int forwarded) {
    return "VLAN " + std::to_string(id) + ": members " + std::to_string(members) + ", untagged " +
           std::to_string(untagged) + ", all groups " + std::to_string(forwarded) +
           ", unregistered groups " + std::to_string(forwarded) + "\n";
  };
  const auto ports = [](const char* lan, const char* pc, const char* host) {
    return std::string("port LAN: VLAN ") + lan + "\nport PC: VLAN " + pc + "\nport host: VLAN " +
           host + "\n";
  };
  const std::string kept = vlan_line(100, 7, 4, 7) + vlan_line(200, 7, 2, 7);
  const std::string kept_too = kept + vlan_line(300, 3, 2, 7);
  const struct {
    const char* line;
    std::string table;
  } steps[] = {
      {"", ports("1, priority 0", "1, priority 0", "1, priority 0") + vlan_line(1, 7, 7, 7)},
      {"trunk_lan2virt_n_lan2pc 100, 200, 5, 1",
       ports("200, priority 0", "200, priority 1", "100, priority 5") + vlan_line(1, 7, 7, 7) +
           kept},
      {"test_vlanon",
       ports("200, priority 0", "200, priority 1", "1, priority 2") + vlan_line(1, 5, 4, 0) + kept},
      {"test_vlanoff",
       ports("200, priority 0", "200, priority 1", "1, priority 2") + vlan_line(1, 5, 5, 0) + kept},
      {"trunk_lan2pc 300, 3", ports("1, priority 0", "300, priority 3", "1, priority 2") +
                                  vlan_line(1, 7, 7, 7) + kept_too},
      // The default VLAN is added again after the trunk's own.
      {"trunk_lan2virt 1, 6",
       ports("1, priority 0", "1, priority 3", "1, priority 6") + vlan_line(1, 7, 7, 7) + kept_too},
      {"trunk_lan2virt_n_lan2pc 1, 200, 5, 1",
       ports("200, priority 0", "200, priority 1", "1, priority 5") + vlan_line(1, 7, 7, 7) +
           kept_too},
      // The own port's VLAN comes with a priority of its own, which its map leaves as it is.
      {"vlan_cmd 1, 400, 4, 6", ports("1, priority 0", "1, priority 1", "400, priority 6") +
                                    vlan_line(1, 3, 3, 0) + kept_too + vlan_line(400, 5, 4, 0)},
      {"vlan_cmd 0, 400, 4, 6",
       ports("1, priority 0", "1, priority 1", "1, priority 4") + vlan_line(1, 7, 7, 0) + kept_too},
  };
  for (const auto& step : steps) {
    if (*step.line != '\0') {
      EXPECT_EQ(phone.shell(step.line), "value = 0 = 0x0\n") << step.line;
    }
    EXPECT_EQ(switch_table(), step.table) << step.line;
  }
}

// What a port lets in: untagged frames unless they are dropped, and frames of a VLAN that it is not
// a member of unless the ingress check is on.
TEST_F(VlanByHand, TheCommandSwitchesTheDropOfUntaggedFramesAndTheIngressCheck) {
  lab::Station pc(phone.pc());
  const lab::Capture lan(lab.lan());
  const auto passes = [&](std::optional<int> vlan) {
    // A broadcast of a local experimental type.
    std::vector<std::uint8_t> frame(12, 0xFF);
    for (std::size_t at = 6; at < 12; ++at) frame[at] = 0x02;
    if (vlan) frame.insert(frame.end(), {0x81, 0x00, 0, static_cast<std::uint8_t>(*vlan)});
    frame.insert(frame.end(), {0x88, 0xB5});
    frame.resize(64, 0x5A);
    const std::size_t before = lan.frames().size();
    pc.send(frame);
    lab.run(20ms);
    return std::any_of(lan.frames().begin() + static_cast<std::ptrdiff_t>(before),
                       lan.frames().end(), [](const lab::SeenFrame& seen) {
                         return seen.bytes.size() > 20 && seen.bytes.back() == 0x5A;
                       });
  };
  ASSERT_THAT(vlan("route add 30 LAN|VIRT NONE"), HasSubstr("OK\n"));
  ASSERT_TRUE(passes(30));
  ASSERT_TRUE(passes(std::nullopt));
  const struct {
    const char* words;
    bool untagged;
    bool foreign;
  } steps[] = {
      {"cfg PC ingress on", true, false},
      {"cfg PC ingress off", true, true},
      {"cfg PC drop_untagged on", false, true},
      {"cfg PC drop_untagged off", true, true},
  };
  for (const auto& step : steps) {
    EXPECT_THAT(vlan(step.words), HasSubstr("OK\n")) << step.words;
    EXPECT_EQ(passes(std::nullopt), step.untagged) << step.words;
    EXPECT_EQ(passes(30), step.foreign) << step.words;
  }
}

// A command that is not understood is answered with the whole usage text.
TEST_F(VlanByHand, AWrongCommandIsAnsweredWithTheUsage) {
  EXPECT_THAT(vlan("bridge up"),
              HasSubstr("Vlan debug commands:\n"
                        "    vlan route add <pvid> <egress ports> <untag ports>\n"
                        "    vlan route del <pvid>\n"
                        "    vlan cfg <port> pvid <pvid>\n"
                        "    vlan cfg <port> drop_untagged on|off\n"
                        "    vlan cfg <port> ingress on|off\n"
                        "    vlan cfg <port> priority <in_level> <out_level>\n"
                        "\n"
                        "<port> is one of the following: LAN, PC, or VIRT\n"
                        "<ports> is either a combination of <port>'s or NONE, example: LAN|PC\n"
                        "<pvid> is a value between 1 and 4094\n"
                        "<in/out_level> is a value between 0 and 7\n"));
}

// A port list is read from its first 29 characters.
TEST_F(VlanByHand, APortListIsCutAfterTwentyNineCharacters) {
  EXPECT_THAT(vlan("route add 100 VIRT|VIRT|VIRT|VIRT|VIRT|VIRT NONE"), HasSubstr("OK\n"));
  EXPECT_THAT(vlan("route add 100 LAN|LAN|LAN|LAN|LAN|LAN|LAN|PC NONE"),
              AllOf(Not(HasSubstr("OK\n")), HasSubstr("Vlan debug commands:\n")));
}

}  // namespace
}  // namespace tests
