// The telephone's stack, switch and clients, against those of Linux and real servers.
#include <filesystem>
#include <fstream>

#include "lab/ip_host.h"
#include "tests/support/interop_test.h"

namespace tests {
namespace {

using testing::HasSubstr;
using testing::Not;

class RealNetwork : public InteropTest {
 protected:
  static lab::TelephoneSetup telephone(lab::Settings settings = {}) {
    // Neither merge nor insert replaces a key that is present, so a test's own settings win over
    // these.
    settings.merge(static_address({192, 168, 100, 10}));
    settings.insert({{"HWA_0", "00:11:22:33:44:55"}, {"IPA_SVR", "192.168.100.1"}});
    return {.settings = settings};
  }

  /// Makes a file of that many bytes in the lab's folder.
  void provide(const std::string& name, std::size_t size) {
    std::ofstream(lab.folder() / name) << std::string(size, 'x');
  }

  [[nodiscard]] std::string folder() const { return lab.folder().string(); }
};

TEST_F(RealNetwork, AnswersPingAndPing6AndCarriesThePcAlsoAfterAPowerCycle) {
  const std::string capture = folder() + "/lan.pcap";
  lab::TelephoneSetup setup = telephone();
  setup.arguments = {"--pcap", capture};
  lab::Telephone& phone = start_on_tap(setup);
  pc.configure("ip address add 192.168.100.50/24 dev pc0");
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));

  EXPECT_TRUE(pings(lan, "-s 111 192.168.100.10"));
  EXPECT_TRUE(pings(lan, "-s 4000 192.168.100.10")) << "in fragments";
  // The link-local address follows from the MAC 00:11:22:33:44:55: ff:fe goes in the middle and
  // the 02 bit of the first byte is flipped, giving 0211:22ff:fe33:4455.
  EXPECT_TRUE(pings(lan, "-6 fe80::211:22ff:fe33:4455%lan0"));
  EXPECT_TRUE(pings(lan, "-6 -s 4000 fe80::211:22ff:fe33:4455%lan0")) << "in fragments";
  // 1472 bytes of data, 8 of ICMP and 20 of IP make 1500, the largest packet that Ethernet carries
  // whole; "-M do" forbids fragments.
  EXPECT_TRUE(pings(pc, "-s 1472 -M do 192.168.100.1"));
  EXPECT_TRUE(pings(pc, "-s 333 192.168.100.10"));

  phone.power_cycle();
  EXPECT_TRUE(pings(pc, "-s 222 192.168.100.1"));

  Peer& reader = spawn(lan, "tshark -r " + capture + " -Y icmp.type==0 -T fields -e ip.len");
  ASSERT_TRUE(ends_well(reader));
  // Each ping has its own size, so its reply can be told by its length, 28 more than the data: 111
  // gives 139, the telephone's answer to the LAN, and 222 gives 250, the answer to the PC after
  // the power cycle. The PC's ping of the telephone, 333, would give 361.
  EXPECT_THAT(reader.output(), testing::AllOf(HasSubstr("139\n"), HasSubstr("250\n")));
  EXPECT_THAT(reader.output(), Not(HasSubstr("361\n"))) << "that one never touched the LAN port";
}

TEST_F(RealNetwork, LoadsFilesFromRealTftpAndFtpServers) {
  // TFTP ends a file with a block of under 512 bytes. 300001 leaves a remainder, while 1024 is
  // exactly two blocks and needs an empty third.
  provide("odd.bin", 300'001);
  provide("even.bin", 1024);
  spawn(lan, "in.tftpd --foreground --user root --ipv4 --secure " + folder());
  spawn(lan, "/usr/bin/python3 -m pyftpdlib -p 21 -u desk -P secret -d " + folder());
  lab::Telephone& phone = start_on_tap(telephone(
      {{"FTP_SERVER_DIR", "/"}, {"FTP_SERVER_USER", "desk"}, {"FTP_SERVER_PASS", "secret"}}));
  ASSERT_TRUE(comes_to_listen(lan, 69) && comes_to_listen(lan, 21));
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));

  for (const std::string routine : {"hwu_retrieve_tftp_image", "hwu_retrieve_ftp_image"}) {
    SCOPED_TRACE(routine);
    EXPECT_THAT(phone.shell(routine + R"( "odd.bin")"), HasSubstr("= 300001 "));
    EXPECT_THAT(phone.shell(routine + R"( "/even.bin")"), HasSubstr("= 1024 "));
    // The spaces around the number matter: "= 0 " cannot match inside a longer one.
    EXPECT_THAT(phone.shell(routine + R"( "missing.bin")"), HasSubstr("= 0 "));
  }
}

TEST_F(RealNetwork, DumpsItsFlashToARealFtpServerWithEachWordSwapped) {
  spawn(lan, "/usr/bin/python3 -m pyftpdlib -w -p 21 -u desk -P secret -d " + folder());
  lab::Telephone& phone = start_on_tap(telephone());
  ASSERT_TRUE(comes_to_listen(lan, 21) && comes_to_show(phone, "NETWORK CONNECT"));

  const std::string call = R"(Fread "dump.bin", "192.168.100.1", "desk", )";
  EXPECT_THAT(phone.shell(call + R"("secret", 5)"), HasSubstr("usage: Fread"));
  EXPECT_THAT(phone.shell(call + R"("secret", 0)"), HasSubstr("Read complete."));
  EXPECT_EQ(std::filesystem::file_size(folder() + "/dump.bin"), 0U);
  EXPECT_THAT(phone.shell(call + R"("secret", 4)"), HasSubstr("Read complete."));
  // conv=swab exchanges the two bytes of each pair, so the comparison covers the whole flash file
  // in the order that the dump must have.
  EXPECT_TRUE(succeeds(lan, "dd conv=swab bs=64k if=" + phone.flash_file().string() + " | cmp - " +
                                folder() + "/dump.bin"));
}

TEST_F(RealNetwork, AsksItsNameServersInTurn) {
  spawn(lan,
        "dnsmasq --no-daemon --conf-file=/dev/null --no-resolv --no-hosts --local=/lab.test/ "
        "--host-record=pbx.lab.test,192.168.100.77 --cname=alias.lab.test,pbx.lab.test");
  lab::Telephone& phone = start_on_tap(telephone());
  ASSERT_TRUE(comes_to_listen(lan, 53));
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));

  phone.shell(R"(nwx_dns_init "lab.test", "192.168.100.9")");
  phone.shell("nwx_add_dns_server 0xC0A86401");
  EXPECT_THAT(phone.shell(R"(nwx_dns_get_host_by_name "pbx")"), HasSubstr("192.168.100.77"));

  phone.shell("nwx_del_dns_server 0xC0A86409");
  EXPECT_THAT(phone.shell(R"(nwx_dns_get_host_by_name "alias.lab.test")"), HasSubstr(".100.77"));
  EXPECT_THAT(phone.shell("nwx_dns_get_host_by_addr 0xC0A8644D"), HasSubstr("pbx.lab.test"));
  EXPECT_THAT(phone.shell(R"(nwx_dns_get_host_by_name "nobody")"), HasSubstr("= 0 "));
}

TEST_F(RealNetwork, RealMachinesShareTheLabsLanAndAPcPort) {
  // This host exists only inside the lab, while .1 is a real machine; the PC has to reach both
  // through the telephone.
  const lab::IpHost server(lab.lan(), {192, 168, 100, 2});
  join_lab_lan();
  join_pc_port(start(telephone()));
  pc.configure("ip address add 192.168.100.50/24 dev pc0");

  EXPECT_TRUE(pings(lan, "192.168.100.10"));
  EXPECT_TRUE(pings(pc, "192.168.100.2"));
  EXPECT_TRUE(pings(pc, "192.168.100.1"));
}

}  // namespace
}  // namespace tests
