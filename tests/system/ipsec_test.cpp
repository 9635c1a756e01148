// Calls under IPsec, the null transport and the probe, between whole telephones.
#include "tests/support/ipsec.h"

#include <random>
#include <set>

#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Runs simulated telephones on a lab LAN and judges IPsec from outside: by what their shells
// print, by the frames a capture saw and by the sound each side heard. The first fixture pairs two
// telephones with protection on, the second gives one telephone media orders from its server, and
// the third lets a plain host stand in for the peer. Time moves only as the lab is run, so a test
// clears a console or starts a capture before the step it wants to measure, then runs the lab long
// enough for the answer.
constexpr const char* kCaller = "192.168.100.21";
constexpr const char* kCallee = "192.168.100.22";
constexpr std::uint8_t kEsp = 50;
constexpr std::uint8_t kAh = 51;

/// The kinds of IP packet that passed between the two telephones.
std::set<std::string> kinds_in(const lab::Capture& capture) {
  // A set drops repeats and sorts its entries, capitals before small letters, so the expected
  // lists must stand in the order "AH over ESP", "ESP", "IKE", "clear".
  std::set<std::string> kinds;
  for (const lab::SeenFrame& frame : capture.frames()) {
    const auto packet = lab::read_ip(frame.bytes);
    // Comparing the two ends as sets accepts either direction. Traffic with the server, and
    // broadcasts, have another address at one end and are left out.
    if (!packet || std::set{packet->from, packet->to} != std::set{address_of(201), address_of(202)})
      continue;
    const auto datagram = lab::read_udp(frame.bytes);
    // Key exchange is itself plain UDP, so it must be picked out before the protocol is looked at,
    // or it would count as "clear". Both ports have to be 500.
    if (datagram && datagram->from.port == 500 && datagram->to.port == 500) {
      kinds.insert("IKE");
    } else if (packet->protocol == kAh && packet->payload.front() == kEsp) {
      kinds.insert("AH over ESP");
    } else {
      kinds.insert(packet->protocol == kEsp ? "ESP" : "clear");
    }
  }
  return kinds;
}

// Two telephones that can ring and hear each other, both with IPsec turned on before the test body
// begins.
class Ipsec : public TwoVoices {
 protected:
  void SetUp() override {
    // The base set-up comes first because the two telephones belong to it.
    TwoVoices::SetUp();
    turn_ipsec_on(caller());
    turn_ipsec_on(callee());
  }

  /// Runs the probe on both, and gives the two consoles.
  std::vector<std::string> probe_both() {
    // Both consoles are emptied so that a "value =" left by an earlier probe cannot satisfy the
    // caller's match.
    caller().history().console.clear();
    callee().history().console.clear();
    // The lines are typed without waiting for their results, so that both probes run side by side.
    // A probe run to its end on one telephone before the other began would find nobody sending.
    // Each telephone names its own address first and the other's second.
    caller().type(shell_call("ipsec_chk_by_udp_string", {kCaller, kCallee}) + '\n');
    callee().type(shell_call("ipsec_chk_by_udp_string", {kCallee, kCaller}) + '\n');
    // Long enough for both results: the receiver starts about 20 ms after the line is typed and
    // listens for 100 ms.
    lab.run(300ms);
    return {caller().console(), callee().console()};
  }

  static constexpr const char* kNothingLeft = "IPsec: 0 protected, 0 bypasses";
};

// The capture opens before the first call, so the key exchange and any packet that escaped during
// set-up are in it as well.
TEST_F(Ipsec, EachHearsTheOtherWithinASecondInTwoCallsAndNothingPassesInTheClear) {
  const lab::Capture capture(lab.lan());
  std::vector<Span> calls;
  // The second call shows that the first one's end leaves the telephones able to set the
  // protection up afresh.
  for (int call = 0; call < 2; ++call) {
    caller().lift();
    caller().dial("202");
    ASSERT_TRUE(comes_to_show(callee(), "Call from", 2s));
    callee().set_hook(true);
    // 700 ms after the answer plus the 300 ms of listening make up the one second that a call has
    // to become audible.
    lab.run(700ms);
    calls.push_back(listen(lab, 300ms));
    lab.run(6s);  // For the reports.
    hang_up();
    // Checked after each hang-up, so protection left over from the first call fails here and is
    // not hidden by the second.
    EXPECT_THAT(caller().shell("ipsecShow"), HasSubstr(kNothingLeft));
    EXPECT_THAT(callee().shell("ipsecShowIf"), HasSubstr("none"));
  }

  // The match is exact: one packet in the clear, or one with ESP but no AH around it, would add an
  // entry and fail.
  EXPECT_THAT(kinds_in(capture), ElementsAre("AH over ESP", "IKE"));
  EXPECT_THAT(caller().console(), Not(HasSubstr("plomberuxy")));
  for (const Span call : calls) {
    EXPECT_GT(caller_heard(call), kAudible) << "at " << call.from.count();
    EXPECT_GT(callee_heard(call), kAudible) << "at " << call.from.count();
  }
}

TEST_F(Ipsec, WithDifferentKeysNoVoicePassesAndBothStayRegistered) {
  // Only the callee's key changes, and it changes before the call, so the key exchange of this
  // call already runs with two different keys.
  callee().shell(shell_call("sys_setenv", {"IPSEC_PSK", "another"}));
  const lab::Capture capture(lab.lan());
  connect();
  const Span call = talk(40s);

  // Only IKE may be seen: a failed exchange must lead neither to protected packets nor to a fall
  // back to clear ones.
  EXPECT_THAT(kinds_in(capture), ElementsAre("IKE"));
  // The failure stays with the media. The call as the server sees it goes on, and both telephones
  // stay registered through the 40 s.
  EXPECT_TRUE(caller().shows("Talking") && callee().shows("Talking"));
  EXPECT_TRUE(server.has_registered("201") && server.has_registered("202"));
  EXPECT_LT(caller_heard(call), kSilent);
  EXPECT_LT(callee_heard(call), kSilent);
}

// Records protected voice, unplugs the real sender, and then plays back that recording together
// with forged packets in its name. The caller must count the protected ones as refused and hear
// none of them.
TEST_F(Ipsec, ReplayedAlteredClearAndRandomPacketsFromThePeersAddressAreNotHeard) {
  connect();
  lab::Capture capture(lab.lan());
  const Span genuine = talk();
  // With the callee's cable out, whatever arrives from its address from here on was injected by
  // the test.
  callee().set_link(lab::Port::lan, false);
  std::vector<lab::Frame> recorded;
  for (const lab::SeenFrame& frame : capture.frames()) {
    const auto packet = lab::read_ip(frame.bytes);
    if (packet && packet->from == address_of(202) && packet->protocol == kAh)
      recorded.push_back(frame.bytes);
  }
  // More than 40 packets are needed for the injection to last long enough for a sound measurement:
  // at 20 ms each, 41 give 820 ms.
  ASSERT_GT(recorded.size(), 40);
  // Genuine speech that is still on its way gets time to play out, so that it does not fall into
  // the measured span.
  lab.run(500ms);

  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(1);
  const lab::Time from = lab.now();
  std::uint16_t sequence = 30000;
  for (const lab::Frame& frame : recorded) {
    // The first of three protected packets per pass: an exact copy, whose sequence number the
    // caller has already accepted.
    caller().inject(lab::Port::lan, frame);
    lab::IpPacket packet = *lab::read_ip(frame);
    lab::Octets altered(packet.payload.begin(), packet.payload.end());
    // In AH the sequence number fills octets 8 to 11, so flipping the lowest bit of octet 9 moves
    // it by 65536: 5 becomes 65541. The replay check alone would not stop such a packet, which
    // leaves it to the integrity check.
    altered.at(9) ^= 1U;  // A sequence number that has not been seen.
    packet.payload = altered;
    caller().inject(lab::Port::lan, lab::to_frame(packet));

    lab::Octets noise(172);
    // The generator goes in by reference. A copy would leave the original where it was, and the
    // later draws would start again from the same numbers.
    std::ranges::generate(noise, std::ref(random));
    ++sequence;
    // Twelve octets of RTP header go over the start of the noise: version 2 with payload type 0,
    // the sequence number, the timestamp and the source 1. The first pass has sequence 30001 and
    // timestamp 30001 * 160 = 4800160. The 160 octets left are 20 ms of sound at 8000 samples a
    // second, which matches the pace of the loop.
    base::ByteWriter(noise).be16(0x8000).be16(sequence).be32(sequence * 160U).be32(1);
    // The same clear datagram goes to port 9000 directly, to port 9000 by broadcast, and to port
    // 500, where key exchange is expected.
    for (const base::Endpoint to : {base::Endpoint{address_of(201), 9000},
                                    {{192, 168, 100, 255}, 9000},
                                    {address_of(201), 500}}) {
      caller().inject(lab::Port::lan, lab::to_frame(lab::Datagram{
                                          packet.ethernet, {address_of(202), to.port}, to, noise}));
    }
    packet.protocol = kEsp;
    // Bare ESP with no AH around it. The remainder gives a length from 0 to 171 octets, so an
    // empty packet is among the cases.
    packet.payload = base::Bytes(noise).first(random() % noise.size());
    caller().inject(lab::Port::lan, lab::to_frame(packet));
    lab.run(20ms);
  }
  const Span attack{from, lab.now()};

  // Three refusals for each recorded frame: the replay, the altered copy and the bare ESP. With 41
  // frames that is 123. The clear datagrams have no part in this number.
  EXPECT_THAT(caller().shell("ipsecShow"),
              HasSubstr(std::to_string(3 * recorded.size()) + " refused"));
  // Shows that the call did carry voice before the injection, without which the silence below
  // would prove nothing.
  EXPECT_GT(caller_heard(genuine), kAudible);
  // What is left is the caller's own sidetone.
  const lab::Sound heard = caller_ears.heard(caller(), attack);
  // When the whole level lies within 0.5 of the level at the caller's own tone, no other sound
  // adds to it. Injected noise would raise the first figure and not the second.
  EXPECT_NEAR(heard.level(), heard.level_at(kCallerHertz), 0.5);
  EXPECT_LT(heard.level_at(kCalleeHertz), kSilent);
}

TEST_F(Ipsec, TheProbeSucceedsBetweenTwoWithMatchingKeysAndFailsAlone) {
  const auto both_return = [](const char* value) { return testing::Each(HasSubstr(value)); };
  // The callee runs no probe of its own here, so nothing arrives for the caller to compare and the
  // answer is 0.
  EXPECT_THAT(caller().shell(shell_call("ipsec_chk_by_udp_string", {kCaller, kCallee})),
              HasSubstr("value = 0"));
  lab::Capture capture(lab.lan());
  // Each side opens towards the other before the probes start, so that the texts travel protected
  // in both directions.
  caller().shell(shell_call("ipsec_open", {kCallee}));
  callee().shell(shell_call("ipsec_open", {kCaller}));
  EXPECT_THAT(probe_both(), both_return("value = 1"));
  EXPECT_THAT(kinds_in(capture), ElementsAre("AH over ESP", "IKE"));
  caller().shell("ipsec_close");
  callee().shell("ipsec_close");

  // Emptied so that the second half judges the null transport by its own packets and not by the AH
  // and IKE of the first.
  capture.clear();
  const std::string set_up =
      caller().shell(shell_call("ipsecMKMNullTransportInit", {kCaller, kCallee}));
  EXPECT_THAT(set_up, testing::AllOf(HasSubstr("value = 0"), Not(HasSubstr("9b1e4c")),
                                     Not(HasSubstr("gravel"))));
  callee().shell(shell_call("ipsecMKMNullTransportInit", {kCallee, kCaller}));
  EXPECT_THAT(probe_both(), both_return("value = 1"));
  // This transport takes its keys from a setting, so no key exchange is seen, and its packets are
  // ESP without AH.
  EXPECT_THAT(kinds_in(capture), ElementsAre("ESP"));

  // The new key takes effect when the transport is set up again on the next line. Only the callee
  // changes, so neither side can read the other's text and both probes answer 0.
  callee().shell(shell_call("sys_setenv", {"IPSEC_MANUAL_KEY", std::string(32, '7')}));
  callee().shell(shell_call("ipsecMKMNullTransportInit", {kCallee, kCaller}));
  EXPECT_THAT(probe_both(), both_return("value = 0"));

  callee().shell(shell_call("sys_setenv", {"IPSEC_MANUAL_KEY", "short"}));
  EXPECT_THAT(callee().shell(shell_call("ipsecMKMNullTransportInit", {kCallee, kCaller})),
              HasSubstr("mkmSetInboundESP() failed...\nvalue = -1"));
  // Only the caller is closed by hand. The callee's list must be empty as well, which means that
  // its refused set-up left none of the earlier entries behind.
  caller().shell(shell_call("ipsecMKMNullTransportClose", {kCaller, kCallee}));
  EXPECT_THAT(caller().shell("ipsecShow"), HasSubstr(kNothingLeft));
  EXPECT_THAT(callee().shell("ipsecShow"), HasSubstr(kNothingLeft));
}

class IpsecOrders : public OneVoice {
 protected:
  void SetUp() override {
    OneVoice::SetUp();
    turn_ipsec_on(phone());
  }

  FarEnd other_end{lab.lan(), 241};
};

TEST_F(IpsecOrders, ACallWhoseSetUpFailsCarriesNoMediaAndLeavesNothing) {
  phone().shell(shell_call("sys_setenv", {"IPSEC_PSK", ""}));
  order(start_media(far_end));

  EXPECT_THAT(phone().console(), HasSubstr("ikeAddPeerAuth() failed (Host 1)..."));
  // A set-up that fails must stop the media altogether: nothing may reach the far end in the
  // clear.
  EXPECT_THAT(far_end.rtp, IsEmpty());
  EXPECT_THAT(phone().shell("ipsec_get_status"), HasSubstr("value = 0"));
  EXPECT_THAT(phone().shell(shell_call("ipsec_open", {kCallee})), HasSubstr("value = 0"));
  EXPECT_THAT(phone().shell("ipsecShow"), HasSubstr("0 protected, 0 bypasses"));
}

TEST_F(IpsecOrders, AnotherPeerReplacesTheFirstAndLosingTheServerEndsTheProtection) {
  order(start_media(far_end));
  // A repeated order for the same peer must leave the protection standing, so no closing line may
  // appear on the console.
  order(start_media(far_end));
  EXPECT_THAT(phone().console(), Not(HasSubstr("IPSEC Close")));
  order(start_media(other_end));
  EXPECT_THAT(phone().shell("ipsecShow"), HasSubstr("1 protected, 5 bypasses\n  192.168.100.241:"));

  server.fall_silent();
  // The change of peer has already printed the closing line once, so the console is emptied before
  // the next one is awaited.
  phone().history().console.clear();
  ASSERT_TRUE(comes_to_print(phone(), "IPSEC Close", 120s));
  EXPECT_THAT(phone().shell("ipsecShow"), HasSubstr("0 protected, 0 bypasses"));
  // Over the whole test, neither far end may have received a plain media or control packet.
  for (const FarEnd* end : {&far_end, &other_end}) EXPECT_EQ(end->rtp.size() + end->rtcp.size(), 0);
}

// From the shell: an open for the peer that is open already does nothing, one for another peer
// closes the first, and a close without an open does nothing; each answers 1. The two flags that
// nothing else reads keep what they are given.
TEST_F(IpsecOrders, TheShellOpensAndClosesTheProtectionOnceEach) {
  // Empties the console, opens for one peer and returns what came after, so each expectation sees
  // the output of its own command only. The space after "value = 1" keeps a longer number such as
  // 10 from matching.
  const auto opens = [&](const char* peer) {
    phone().history().console.clear();
    EXPECT_THAT(phone().shell(shell_call("ipsec_open", {peer})), HasSubstr("value = 1 ")) << peer;
    return phone().console();
  };
  const auto closes = [&] {
    phone().history().console.clear();
    EXPECT_THAT(phone().shell("ipsec_close"), HasSubstr("value = 1 "));
    return phone().console();
  };
  EXPECT_THAT(closes(), Not(HasSubstr("IPSEC Close")));
  // The set-up shows what it has set up.
  EXPECT_THAT(
      opens("192.168.100.241"),
      AllOf(HasSubstr("IPsec: 1 protected, 5 bypasses\n  192.168.100.241:"),
            HasSubstr("IPsec interface: 192.168.100.21\n"), HasSubstr("======= IPSEC Open \n"),
            HasSubstr("Configuring host 1 of 2 with IPv4.\n"),
            HasSubstr("IPsec initialization completed. The other peer may now be pinged.\n")));
  // The peer is the one already open: the command still answers 1 but must print neither an
  // opening nor a closing line.
  EXPECT_THAT(opens("192.168.100.241"), Not(HasSubstr("IPSEC")));
  EXPECT_THAT(phone().shell("ipsec_get_status"), HasSubstr("value = 1 "));
  EXPECT_THAT(opens("192.168.100.242"),
              AllOf(HasSubstr("======= IPSEC Close \n"), HasSubstr("======= IPSEC Open \n")));
  EXPECT_THAT(phone().shell("ipsecShow"), HasSubstr("1 protected, 5 bypasses\n  192.168.100.242:"));
  EXPECT_THAT(closes(), HasSubstr("======= IPSEC Close \n"));
  EXPECT_THAT(phone().shell("ipsec_get_status"), HasSubstr("value = 0 "));
  EXPECT_THAT(phone().shell("ipsecShow"), HasSubstr("0 protected, 0 bypasses"));
  EXPECT_THAT(closes(), Not(HasSubstr("IPSEC Close")));

  for (const std::string flag : {"configured", "call_direct"}) {
    EXPECT_THAT(phone().shell("ipsec_get_" + flag), HasSubstr("value = 0 ")) << flag;
    phone().shell("ipsec_set_" + flag + " 1");
    EXPECT_THAT(phone().shell("ipsec_get_" + flag), HasSubstr("value = 1 ")) << flag;
  }
  // The status can also be set by hand. It then reads 1 although the last close left nothing
  // protected.
  phone().shell("ipsec_set_status 1");
  EXPECT_THAT(phone().shell("ipsec_get_status"), HasSubstr("value = 1 "));

  // The null transport's removal answers 1, or -1 when there is nothing to remove.
  const std::initializer_list<std::string_view> ends = {"192.168.100.21", "192.168.100.243"};
  // One list of ends serves the set-up and both removals, so the second removal fails because the
  // entry is gone and not because it names another.
  EXPECT_THAT(phone().shell(shell_call("ipsecMKMNullTransportInit", ends)),
              HasSubstr("value = 0 "));
  EXPECT_THAT(phone().shell(shell_call("ipsecMKMNullTransportClose", ends)),
              HasSubstr("value = 1 "));
  EXPECT_THAT(phone().shell(shell_call("ipsecMKMNullTransportClose", ends)),
              HasSubstr("spdDeletePolicy() failed...\nvalue = -1 "));
}

using IpsecProbe = Registered;

// The probe against a host that plays the peer: the telephone sends its text twice, 30 ms apart,
// and hears the peer's when it comes within the receiver's 100 ms.
TEST_F(IpsecProbe, SendsItsTextTwiceAndHearsThePeersWithinItsTime) {
  constexpr std::string_view kText = "I have IPSec functions";
  std::vector<lab::Time> heard;
  // Keeps the arrival time of each datagram that carries exactly the expected text. Any other
  // datagram leaves the list alone.
  lab::UdpSocket peer(host, 10009, [&](const lab::Datagram& datagram) {
    if (base::as_text(datagram.payload) == kText) heard.push_back(lab.now());
  });
  const std::string probe = shell_call("ipsec_chk_by_udp_string", {kCaller, "192.168.100.2"});
  // The times count from the typing of the command. With a start 20 ms late and 100 ms of
  // listening the window closes at about 120 ms, so 110 ms is in time and 150 ms is not. The last
  // row sends 21 of the 22 characters, which shows that a beginning alone does not match.
  const struct {
    lab::Time after;
    std::string_view text;
    const char* value;
  } answers[] = {
      {50ms, kText, "value = 1 "},
      {110ms, kText, "value = 1 "},  // the receiver begins 20 ms late
      {150ms, kText, "value = 0 "},  // too late
      {50ms, kText.substr(0, 21), "value = 0 "},
  };
  for (const auto& answer : answers) {
    heard.clear();
    phone().history().console.clear();
    const lab::Time started = lab.now();
    phone().type(probe + '\n');
    lab.run(answer.after);
    peer.send({address_of(201), 10009}, base::as_bytes(answer.text));
    ASSERT_TRUE(comes_to_print(phone(), "value = ", 2s));
    EXPECT_THAT(phone().console(), HasSubstr(answer.value)) << answer.text;
    // Stops the test unless there are exactly two entries, since the next lines read both by
    // index.
    ASSERT_EQ(heard.size(), 2U);
    // The first text leaves 20 ms after the typing and the second 30 ms after the first, each with
    // 1.5 ms of tolerance.
    EXPECT_NEAR(std::chrono::duration<double>(heard[0] - started).count(), 0.02, 0.0015);
    EXPECT_NEAR(std::chrono::duration<double>(heard[1] - heard[0]).count(), 0.03, 0.0015);
  }
}

// The probe's two halves, from the shell: the receive takes the first datagram that comes within
// its time and compares it whole with the text it expects; the send sends its text once.
TEST_F(IpsecProbe, TheShellsReceiveComparesTheFirstDatagramInItsTimeAndTheSendSendsOne) {
  // One byte more than the receiver reads, for the last row of the table.
  const std::string long_text(513, 'a');
  // Taking part of a view gives another view into the long text, which outlives the table. Taking
  // part of the string itself would make a temporary, and the table would be left pointing at it.
  const std::string_view too_long = long_text;
  std::vector<std::string> heard;
  lab::UdpSocket peer(host, 10010, [&](const lab::Datagram& datagram) {
    heard.emplace_back(base::as_text(datagram.payload));
  });
  // The rows cover time and content apart: 150 ms is too late for a wait of 100 ms, while 250 ms
  // is in time for 300 ms. The text is tried both longer and shorter than expected, and an empty
  // datagram matches an empty text.
  const struct {
    const char* timeout_ms;
    lab::Time after;
    std::string_view sent;
    std::string_view expected;
    const char* value;
  } receives[] = {
      {"100", 50ms, "probe", "probe", "value = 1 "},
      {"100", 150ms, "probe", "probe", "value = 0 "},
      {"300", 250ms, "probe", "probe", "value = 1 "},
      {"100", 50ms, "probes", "probe", "value = 0 "},
      {"100", 50ms, "probe", "probes", "value = 0 "},
      {"100", 50ms, "", "", "value = 1 "},
      // Only the first 512 bytes are read.
      {"100", 50ms, too_long, too_long.substr(0, 512), "value = 1 "},
  };
  for (const auto& each : receives) {
    phone().history().console.clear();
    phone().type(shell_call("udp_str_recv",
                            {kCaller, "192.168.100.2", "10010", each.timeout_ms, each.expected}) +
                 '\n');
    lab.run(each.after);
    peer.send({address_of(201), 10010}, base::as_bytes(each.sent));
    ASSERT_TRUE(comes_to_print(phone(), "value = ", 2s));
    EXPECT_THAT(phone().console(), HasSubstr(each.value))
        << each.timeout_ms << " " << each.sent << " " << each.expected;
  }
  EXPECT_THAT(phone().shell(shell_call("udp_str_recv", {"10.9.9.9", "", "10010", "100", ""})),
              AllOf(HasSubstr("udp_str_recv, bind()"), HasSubstr("value = 0 ")))
      << "an address that is not the telephone's";
  EXPECT_THAT(
      phone().shell(shell_call("udp_str_send", {kCaller, "192.168.100.2", "10010", "", "once"})),
      HasSubstr("value = 1 "));
  lab.run(50ms);
  // The send goes out exactly once here, unlike the whole probe, which sends its text twice.
  EXPECT_THAT(heard, ElementsAre("once"));

  // Each half says which call failed, and answers 0.
  EXPECT_THAT(phone().shell(
                  shell_call("udp_str_send", {kCaller, "255.255.255.255", "10010", "", "nowhere"})),
              AllOf(HasSubstr("udp_str_send(), sendto()"), HasSubstr("value = 0 ")))
      << "a broadcast, which the socket is not allowed";
  // Two refusals are set up: the receive below uses one and the send after it the other.
  phone().shell("socketRefuse 2");
  EXPECT_THAT(phone().shell(shell_call("udp_str_recv", {kCaller, "", "10010", "100", ""})),
              AllOf(HasSubstr("udp_str_recv(), socket()"), HasSubstr("value = 0 ")));
  EXPECT_THAT(
      phone().shell(shell_call("udp_str_send", {kCaller, "192.168.100.2", "10010", "", "lost"})),
      AllOf(HasSubstr("udp_str_send(), socket()"), HasSubstr("value = 0 ")));
  lab.run(50ms);
  // The list has not grown, so neither failed send put anything on the wire for the peer.
  EXPECT_THAT(heard, ElementsAre("once"));
}

// Each probe gives back its two tasks and its queue, so that a developer may run it again and
// again.
TEST_F(IpsecProbe, GivesBackItsTasksAndItsQueue) {
  const std::string probe = shell_call("ipsec_chk_by_udp_string", {kCaller, "192.168.100.2"});
  // No peer answers, so 0 is the expected value in each run. What counts is that 70 runs in a row
  // never print "can't", as a run that could not get its tasks or queue would.
  for (int run = 0; run < 70; ++run) {
    ASSERT_THAT(phone().shell(probe), AllOf(HasSubstr("value = 0 "), Not(HasSubstr("can't"))))
        << run;
  }
}

}  // namespace
}  // namespace tests
