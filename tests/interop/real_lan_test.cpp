// Two telephones, started as the README starts them, call each other through `orv-lab server`
// across a bridge of the host's, with dnsmasq as the LAN's DHCP server.
#include <filesystem>
#include <map>
#include <tuple>

#include "lab/process.h"
#include "lab/sound.h"
#include "tests/support/interop_test.h"

namespace tests {
namespace {

using testing::HasSubstr;

struct Extension {
  const char* number;
  const char* tap;
  int hertz;
};
constexpr Extension kFirst{"201", "tap1", 440};
constexpr Extension kSecond{"202", "tap2", 660};

/// The machine `lan` is the computer that the telephones run on: its bridge "br0" holds their TAP
/// devices, the call server's, and "uplink", a cable to the machine `pc`. That is the LAN's own
/// DHCP server, at 192.168.100.1.
class OnARealLan : public InteropTest {
 protected:
  void SetUp() override {
    InteropTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    lan.configure(
        "ip link del lan0 && ip link add br0 type bridge && ip link set br0 up && "
        "ip link add uplink type veth peer name office netns " +
        pc.path() + " && ip link set uplink master br0 up");
    pc.configure("ip address add 192.168.100.1/24 dev office && ip link set office up");
    // As the README makes them, but for root.
    for (const char* tap : {"tap0", kFirst.tap, kSecond.tap}) {
      lan.configure(std::string("ip tuntap add ") + tap + " mode tap && ip link set " + tap +
                    " master br0 up");
    }
    dhcp_ = &spawn(pc,
                   "exec dnsmasq --no-daemon --conf-file=/dev/null --port=0 --interface=office "
                   "--no-ping --leasefile-ro --dhcp-authoritative "
                   "--dhcp-range=192.168.100.100,192.168.100.150,1h");
    ASSERT_TRUE(comes_to_listen(pc, 67));
    server_ = &spawn(
        lan, "exec " + program("orv-lab") + " server --lan tap:tap0 --address 192.168.100.2");
    ASSERT_TRUE(comes_to_say(*server_, "Ctrl-C stops it"));
  }

  static std::string program(const char* name) { return lab::program_path(name).string(); }
  std::string file(const std::string& name) const { return lab.folder() / name; }

  /// Starts a telephone by the README's command, with a tone in its microphone, and attaches to
  /// its control socket as `orv-lab panel` does.
  lab::Telephone& start_by_hand(const Extension& extension) {
    const std::string number = extension.number;
    lab::Sound::tone(extension.hertz, -15).write(file(number + "-mic.wav"));
    const std::string socket = file(number + ".sock");
    spawn(lan, "exec " + program("orv7750k") + " --flash " + file(number + ".bin") +
                   " --lan tap:" + extension.tap + " --control " + socket +
                   " --set NETWORK_MODE=DHCP --set SYSTEM_IP=192.168.100.2 --set PHONE_ID=" +
                   number + " --set PHONE_PASS=5873 --mic " + file(number + "-mic.wav") +
                   " --earpiece " + file(number + "-ear.wav"));
    EXPECT_TRUE(lab.run_until([&] { return std::filesystem::exists(socket); }, 10s));
    lab.run(200ms);
    attached_at_[number] = lab.now();
    return lab.attach(socket, number);
  }

  /// A call from one to the other, which is answered, carries voice for 2 s and is hung up.
  /// Returns when the talking began, in the lab's time.
  lab::Time call(lab::Telephone& caller, lab::Telephone& callee, const Extension& called) {
    caller.lift();
    caller.dial(called.number);
    EXPECT_TRUE(comes_to_show(callee, "Call from", 5s));
    callee.lift();
    EXPECT_TRUE(
        lab.run_until([&] { return caller.shows("Talking") && callee.shows("Talking"); }, 5s));
    const lab::Time talking = lab.now();
    lab.run(2s);
    caller.hang_up();
    callee.hang_up();
    EXPECT_TRUE(
        lab.run_until([&] { return !caller.shows("Talking") && !callee.shows("Talking"); }, 5s));
    return talking;
  }

  /// What the telephone's earpiece played in the second after the first half second of talking.
  lab::Sound heard(const Extension& listener, lab::Time talking) const {
    const lab::Time own_time = talking - attached_at_.at(listener.number);
    return lab::Sound::read(file(std::string(listener.number) + "-ear.wav"))
        .between(own_time + 500ms, own_time + 1500ms);
  }

  Peer* dhcp_ = nullptr;
  Peer* server_ = nullptr;
  std::map<std::string, lab::Time> attached_at_;
};

TEST_F(OnARealLan, TwoTelephonesStartedByHandRegisterAndCallEachOtherBothWays) {
  lab::Telephone& first = start_by_hand(kFirst);
  lab::Telephone& second = start_by_hand(kSecond);
  ASSERT_TRUE(lab.run_until(
      [&] { return first.shows("Extension 201") && second.shows("Extension 202"); }, 60s));
  EXPECT_TRUE(dhcp_->has_printed("DHCPACK"));
  EXPECT_TRUE(server_->has_printed("201 registers from 192.168.100.1"));
  EXPECT_TRUE(server_->has_printed("202 registers from 192.168.100.1"));

  const lab::Time first_call = call(first, second, kSecond);
  EXPECT_TRUE(server_->has_printed("201 calls 202"));
  EXPECT_TRUE(server_->has_printed("202 answers 201"));
  const lab::Time second_call = call(second, first, kFirst);
  EXPECT_TRUE(server_->has_printed("202 calls 201"));
  EXPECT_TRUE(server_->has_printed("201 answers 202"));

  // A recording is whole whenever the telephone has answered a request, as each hang-up was.
  for (const auto& [listener, talker, talking] :
       {std::tuple{kFirst, kSecond, first_call}, std::tuple{kSecond, kFirst, first_call},
        std::tuple{kFirst, kSecond, second_call}, std::tuple{kSecond, kFirst, second_call}}) {
    const lab::Sound sound = heard(listener, talking);
    EXPECT_NEAR(sound.frequency(), talker.hertz, 2) << listener.number << " from " << talker.number;
    EXPECT_GT(sound.level(), -40) << listener.number << " from " << talker.number;
  }
  EXPECT_TRUE(server_->stop()) << "the server did not stop cleanly";
  EXPECT_TRUE(server_->has_printed("Stopped."));
}

}  // namespace
}  // namespace tests
