// The PPPoE client against l2tpns, which needs no PPP in the kernel.
#include <fstream>

#include "tests/support/interop_test.h"

namespace tests {
namespace {

/// Admits "desk" with the password "open-sesame", and gives it 10.64.0.10.
constexpr const char* kRadiusServer = R"(
import hashlib, socket
md5 = lambda data: hashlib.md5(data).digest()
SECRET, PASSWORD = b"shared", b"open-sesame"
server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
server.bind(("127.0.0.1", 1812))
while True:
    request, client = server.recvfrom(4096)
    nonce, rest, fields = request[4:20], request[20:], {}
    while rest:
        fields[rest[0]], rest = rest[2:rest[1]], rest[rest[1]:]
    if 3 in fields:
        kind = "chap"
        right = fields[3][1:] == md5(fields[3][:1] + PASSWORD + fields.get(60, nonce))
    else:
        kind = "pap"
        plain = bytes(a ^ b for a, b in zip(fields[2], md5(SECRET + nonce)))
        right = plain.rstrip(b"\0") == PASSWORD
    right = right and fields[1] == b"desk"
    print(kind, "accepted" if right else "refused", flush=True)
    address = bytes([8, 6, 10, 64, 0, 10]) if right else b""
    head = bytes([2 if right else 3, request[1], 0, 20 + len(address)])
    server.sendto(head + md5(head + nonce + address + SECRET) + address, client)
)";

// The secret and the port must agree with those in the RADIUS script. The authentication type is
// left out, since serve() appends it for each parameter.
constexpr const char* kConfiguration = R"(
set debug 3
set pppoe_if_to_bind "lan0"
set cluster_interface "lan0"
set cluster_hb_interval 1
set cluster_hb_timeout 5
set cli_bind_address 127.0.0.1
set iftun_address 10.64.0.1
set peer_address 10.64.0.1
set primary_dns 10.64.0.53
set secondary_dns 10.64.0.54
set primary_radius 127.0.0.1
set primary_radius_port 1812
set radius_secret "shared"
)";

// Each test runs once with CHAP and once with PAP. The parameter both configures l2tpns and begins
// the line expected from the RADIUS server. Call serve() before dial(), so that the telephone
// finds a concentrator that can check its password.
class L2tpns : public InteropTest, public testing::WithParamInterface<std::string> {
 protected:
  /// Returns the RADIUS server.
  const Peer& serve() {
    const std::string script = lab.folder() / "radius.py";
    const std::string configuration = lab.folder() / "l2tpns.conf";
    std::ofstream(script) << kRadiusServer;
    std::ofstream(configuration) << kConfiguration << "set radius_authtypes " << GetParam() << '\n';
    const Peer& radius = spawn(lan, "exec python3 " + script);
    // It signals its whole process group when it ends.
    const Peer& concentrator = spawn(lan, "exec setsid l2tpns -c " + configuration);
    // Both waits come before any telephone dials: the RADIUS server must be there to be asked, and
    // l2tpns must have become master of its cluster, here a cluster of one.
    EXPECT_TRUE(comes_to_listen(lan, 1812));
    EXPECT_TRUE(comes_to_say(concentrator, "I am declaring myself the master"));
    return radius;
  }

  // Returns without waiting for the login, because one test expects it to succeed and the other to
  // fail.
  lab::Telephone& dial(const std::string& password) {
    return start_on_tap(
        {.settings = {{"NETWORK_MODE", "PPPD"}, {"ADSL_ID", "desk"}, {"ADSL_PASS", password}}});
  }
};

TEST_P(L2tpns, AdmitsTheTelephoneWhichAnswersItsPing) {
  const Peer& radius = serve();
  lab::Telephone& phone = dial("open-sesame");
  ASSERT_TRUE(comes_to_print(phone, "PPPoE environment is created."));
  // The script prints the method it found in the request, so "chap accepted" proves the method as
  // well as the password.
  EXPECT_TRUE(radius.has_printed(GetParam() + " accepted"));
  EXPECT_TRUE(pings(lan, "10.64.0.10"));
  // Too large for one PPPoE frame, which holds at most 1492 bytes of IP, so it crosses in
  // fragments both ways.
  EXPECT_TRUE(pings(lan, "-s 4000 10.64.0.10"));
  // The telephone was given no gateway; this is the concentrator's own address, learnt from the
  // session.
  EXPECT_EQ(phone.setting("IPA_GATEWAY"), "10.64.0.1");
}

TEST_P(L2tpns, RefusesAWrongPasswordWhichIsShownAtOnce) {
  const Peer& radius = serve();
  const lab::Telephone& phone = dial("guesswork");
  EXPECT_TRUE(comes_to_show(phone, "PPPoE failure", 20s));
  // Shows that the failure came from the password check, and not from a server that never
  // answered.
  EXPECT_TRUE(radius.has_printed(GetParam() + " refused"));
}

// The parameter itself becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Each, L2tpns, testing::Values("chap", "pap"),
                         [](const auto& each) { return each.param; });

}  // namespace
}  // namespace tests
