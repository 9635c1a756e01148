// IKE with strongSwan, and AH and ESP with scapy.
#include "tests/support/ipsec.h"

#include "lab/sound.h"
#include "tests/support/interop_test.h"

namespace tests {
namespace {

using testing::HasSubstr;

// Tests a registered telephone's IPsec against two peers on the LAN machine. With strongSwan it
// negotiates keys, which are then picked out of charon's log and used to decode the ESP packet in
// the capture. With scapy it sends a call's voice, gets it back, and the recording of the earpiece
// is measured. SetUp brings the telephone as far as registration, which both tests rely on.
constexpr const char* kOwn = "192.168.100.21";
constexpr const char* kPeer = "192.168.100.1";
constexpr int kVoiceHertz = 700;
const std::string kScapyPeer = "/usr/bin/python3 " TESTS_FOLDER "/interop/ipsec_peer.py ";

class RealIpsec : public InteropTest {
 protected:
  void SetUp() override {
    InteropTest::SetUp();
    // A skip or a fatal failure in the base's SetUp returns only from that function, so this one
    // has to stop by itself.
    if (IsSkipped() || HasFailure()) return;
    join_lab_lan();
    lab::Sound::tone(kVoiceHertz, -20).write(file("mic.wav"));
    start(extension(201, {.mic = file("mic.wav"),
                          .earpiece = file("ear.wav"),
                          .arguments = {"--pcap", file("lan.pcap")}}));
    ASSERT_TRUE(lab.run_until([&] { return server.has_registered("201"); }, 30s));
  }

  lab::Telephone& phone() { return *lab.telephones().front(); }
  std::string file(const std::string& name) { return lab.folder() / name; }

  /// It has a /run of its own, for the file that keeps two of it from running at once.
  Peer& start_charon() {
    // Level 4 for "chd" makes charon write out the child keys that logged_key reads, and
    // flush_line puts each line out at once for the waits on its output.
    std::ofstream(file("strongswan.conf"))
        << "charon {\n"
           "  load = random nonce openssl hmac kdf kernel-netlink socket-default vici\n"
           "  plugins { vici { socket = unix://"
        << file("vici")
        << "\n } }\n"
           "  filelog { stderr { default = 1\n chd = 4\n flush_line = yes\n } }\n"
           "}\n"
           "swanctl { load = random\n }\n";
    std::ofstream(file("swanctl.conf"))
        << "connections { phone {\n"
           "  version = 1\n local_addrs = 192.168.100.1\n remote_addrs = 192.168.100.21\n"
           "  proposals = 3des-sha1-modp768\n"
           "  local { auth = psk\n }\n remote { auth = psk\n }\n"
           "  children { call { esp_proposals = 3des-md5\n } }\n"
           "} }\n"
           "secrets { ike { secret = plomberuxy\n } }\n";
    Peer& charon = spawn(
        lan, configured(
                 "exec unshare -m sh -c 'mount -t tmpfs run /run && exec /usr/lib/ipsec/charon'"));
    // swanctl talks to charon through this socket, so loading the connections has to wait until it
    // exists.
    EXPECT_TRUE(succeeds(lan, "until [ -S " + file("vici") + " ]; do sleep 0.05; done", 10s));
    EXPECT_TRUE(swanctl("--load-all --file " + file("swanctl.conf")));
    return charon;
  }

  bool swanctl(const std::string& arguments) {
    return succeeds(
        lan, configured("/usr/sbin/swanctl " + arguments + " --uri unix://" + file("vici")), 10s);
  }

  // The export comes first in the same shell, so charon and swanctl both inherit the path of the
  // configuration.
  std::string configured(const std::string& command) {
    return "export STRONGSWAN_CONF=" + file("strongswan.conf") + "; " + command;
  }

  // Declared before the server, whose initializer uses it: members are constructed in order of
  // declaration.
  lab::IpHost host{lab.lan(), kServerAddress};
  lab::CallServer server{host, {.runs_calls = false}};
};

/// The hexadecimal digits of the dump that follows a title in charon's log.
std::string logged_key(const std::string& log, const std::string& title, std::size_t size) {
  // The title must already be in the log. Otherwise find gives npos and substr throws, so the test
  // first waits for the keys to appear.
  std::istringstream lines(log.substr(log.find(title)));
  std::string key;
  std::string line;
  // The first getline drops the title's own line. A key of 24 bytes needs 48 digits: 32 from the
  // first line of the dump and 16 from the second.
  for (std::getline(lines, line); key.size() < 2 * size && std::getline(lines, line);) {
    // Lines from other parts of charon may fall between those of the dump.
    if (line.find("[CHD]") == std::string::npos) continue;
    // After the offset and its colon come up to 16 bytes, each two digits and a space, hence 16 *
    // 3 characters.
    std::ranges::remove_copy(line.substr(line.find(": ") + 2, 16 * 3), std::back_inserter(key),
                             ' ');
  }
  return key;
}

TEST_F(RealIpsec, StrongSwanCompletesMainModeAtEitherEndAndDerivesTheSameEspKeys) {
  const Peer& charon = start_charon();
  phone().shell(shell_call("ipsec_open", {kPeer}));
  ASSERT_TRUE(comes_to_say(charon, "IKE_SA phone[1] established", 5s));

  // It takes no bundle of AH and ESP, so the tunnel is given ESP alone.
  const std::string tunnel =
      std::string("ANY,") + kPeer + ',' + kOwn + ",OUT,PACKET,IKE,esp," + kPeer;
  phone().shell(shell_call("spdSetSA", {"esp,prop_esp3desmd5,1"}));
  // Nor can it carry traffic: it deletes the keys at once, so the packet must be waiting for them.
  lab.lan().impair({.delay = 30ms});
  // Both commands go in as one text, so nothing in the test comes between the tunnel and its
  // packet.
  phone().type(shell_call("spdAddTunnel", {tunnel}) + '\n' +
               shell_call("udp_str_send", {kOwn, kPeer, "9", "", "a secret"}) + '\n');
  ASSERT_TRUE(comes_to_say(charon, "integrity responder key", 5s));
  EXPECT_THAT(charon.output(), HasSubstr("received DELETE for IKE_SA phone[1]"));
  // 24 bytes is a 3DES key and 16 an HMAC-MD5 key. The telephone opened this exchange, so its
  // packet is under the initiator's keys.
  const std::string keys = logged_key(charon.output(), "encryption initiator key", 24) + ' ' +
                           logged_key(charon.output(), "integrity initiator key", 16);

  // Now the other end begins: the old IKE_SA goes first, so that charon has to negotiate afresh.
  ASSERT_TRUE(swanctl("--terminate --ike phone"));
  EXPECT_TRUE(swanctl("--initiate --ike phone"));
  phone().switch_off();

  Peer& decoder = spawn(lan, kScapyPeer + "esp " + file("lan.pcap") + ' ' + keys);
  EXPECT_TRUE(ends_well(decoder));
  EXPECT_THAT(decoder.output(), HasSubstr("b'a secret'"));
}

TEST_F(RealIpsec, ScapyVerifiesAndDecryptsTheVoiceAndIsHeardWhenItSendsItBack) {
  turn_ipsec_on(phone());
  Peer& peer = spawn(lan, kScapyPeer + "call plomberuxy");
  // IKE runs on port 500, so the peer must hold it before the media order sets the telephone
  // sending.
  ASSERT_TRUE(comes_to_listen(lan, 500));
  server.send(address_of(201),
              {lab::order::voice_values(20),
               lab::order::start_media(lab::Dialect::kp, {}, {kLanMachine, 20000})});

  ASSERT_TRUE(ends_well(peer));
  EXPECT_THAT(peer.output(), HasSubstr("50 packets of RTP"));
  lab.run(400ms);
  EXPECT_THAT(phone().shell("ipsecShow"), HasSubstr("50 received, 0 refused"));
  phone().switch_off();
  // The call is hands-free, and so has no sidetone.
  const lab::Sound played = lab::Sound::read(file("ear.wav"));
  const auto bursts = played.bursts(-45);
  // The maximum of an empty range is undefined, so the test must end here if nothing was heard.
  ASSERT_FALSE(bursts.empty());
  const auto longest = std::ranges::max(bursts, {}, &lab::Sound::Burst::length);
  EXPECT_NEAR(played.between(longest.start, longest.end()).frequency(), kVoiceHertz, 20);
}

}  // namespace
}  // namespace tests
