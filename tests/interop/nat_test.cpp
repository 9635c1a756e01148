// A real PC behind a telephone in NAT mode.
#include "tests/support/nat.h"

#include <gmock/gmock.h>

#include "lab/call_server/call_server.h"
#include "tests/support/interop_test.h"

namespace tests {
namespace {

using RealPc = InteropTest;

// Puts a real PC behind a telephone in NAT mode and, while that telephone is in a call, has the PC
// obtain an address, ping and fetch files by HTTP and FTP. The LAN also fetches from the PC
// through a mapped port. Finally the frames captured on the LAN are searched for inside addresses,
// and the voice packets among them are counted.
TEST_F(RealPc, GetsAnAddressAndWorksThroughTheTelephoneDuringACall) {
  lab::IpHost server_host(lab.lan(), kNatCallServer);
  lab::CallServer server(server_host);
  lan.configure("ip address flush dev lan0 && ip address add 10.1.0.1/24 dev lan0");
  join_lab_lan();
  lab::Telephone& phone = start(nat_extension(201));
  lab::Telephone& other = start(nat_extension(202));
  join_pc_port(phone);
  ASSERT_TRUE(comes_to_print(phone, "USER_APPLICATION"));
  // Maps a port to the PC at 192.168.100.2. The power cycle makes the telephone start with the
  // altered record.
  write_into_record(phone, kTcpMapAddress, "192.168.100.2");
  write_into_record(phone, kTcpMapPort, "8000");
  phone.power_cycle();

  const std::string folder = lab.folder() / "served";
  // With random content, cmp notices any piece that is lost, repeated or out of place.
  ASSERT_TRUE(
      succeeds(lan, "mkdir " + folder + " && head -c 300000 /dev/urandom >" + folder + "/f"));
  const std::string http = "/usr/bin/python3 -m http.server -d " + folder;
  spawn(lan, http + " 80");
  spawn(lan, "/usr/bin/python3 -m pyftpdlib -p 21 -d " + folder);
  spawn(pc, http + " 8000");
  spawn(pc, http + " 8001");
  ASSERT_TRUE(lab.run_until(
      [&] { return server.has_registered("201") && server.has_registered("202"); }, 40s));
  lab.run(1s);
  phone.lift();
  phone.dial("202");
  ASSERT_TRUE(comes_to_show(other, "Call from"));
  other.lift();
  ASSERT_TRUE(comes_to_show(phone, "Talking"));
  const lab::Capture wire(lab.lan());

  const std::string script = lab.folder() / "bound.sh";
  // udhcpc also calls its script for other events, which must succeed without doing anything.
  std::ofstream(script) << "#!/bin/sh\n[ $1 = bound ] || exit 0\n"
                           "ip address add $ip/$mask dev pc0 && ip route add default via $router\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_TRUE(succeeds(pc, "udhcpc -i pc0 -f -q -n -s " + script));
  ASSERT_TRUE(comes_to_listen(lan, 80) && comes_to_listen(lan, 21) && comes_to_listen(pc, 8001));

  const auto fetches = [&](const NetworkNamespace& where, const std::string& arguments) {
    // The pipeline's status is that of cmp, so a failed curl shows as input that is too short.
    return succeeds(where,
                    "curl -sS --noproxy '*' -m 15 " + arguments + " | cmp - " + folder + "/f");
  };
  EXPECT_TRUE(pings(pc, "10.1.0.1"));
  EXPECT_TRUE(pings(pc, "-s 4000 10.1.0.1"));
  EXPECT_TRUE(fetches(pc, "http://10.1.0.1/f"));
  // In active mode the client names its own address to the server. Without --disable-eprt curl
  // tries EPRT first, so the two fetches cover both commands.
  EXPECT_TRUE(fetches(pc, "--ftp-port - --disable-eprt ftp://10.1.0.1/f"));
  EXPECT_TRUE(fetches(pc, "--ftp-port - ftp://10.1.0.1/f"));
  EXPECT_TRUE(fetches(lan, "http://10.1.0.21:8000/f"));
  // Port 8001 is known to be listening on the PC, so only the missing mapping can stop this.
  EXPECT_FALSE(fetches(lan, "http://10.1.0.21:8001/f"));
  // The PC's kernel believes the LAN's "port unreachable" only if it quotes the PC's own datagram.
  EXPECT_TRUE(comes_to_say(
      spawn(pc, "bash -c 'exec 3<>/dev/udp/10.1.0.1/9; echo >&3; sleep 0.5; echo >&3'"),
      "refused"));

  int voice_packets = 0;
  for (const lab::SeenFrame& frame : wire.frames()) {
    const std::string_view bytes = base::as_text(frame.bytes);
    const auto packet = lab::read_ip(frame.bytes);
    const auto datagram = lab::read_udp(frame.bytes);
    EXPECT_TRUE(!packet || packet->from.octet(0) != 192);
    // PORT writes an address with commas and EPRT sets it between bars; neither may show the
    // inside one.
    EXPECT_TRUE(bytes.find("192,168") == bytes.npos && bytes.find("|192.168") == bytes.npos);
    voice_packets += datagram && datagram->to.port == 9000 ? 1 : 0;
  }
  EXPECT_GT(voice_packets, 50);
  EXPECT_TRUE(phone.shows("Talking"));
}

}  // namespace
}  // namespace tests
