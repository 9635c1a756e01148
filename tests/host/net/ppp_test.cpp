// The PPPoE client alone, against peers that the lab's concentrator is too well-behaved to be.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "base/hex.h"
#include "host/net/ppp/client.h"

namespace host::ppp {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using Code = PppoeFrame::Code;

constexpr base::MacAddress kOwn{{2, 0, 0, 0, 0, 1}};
constexpr base::MacAddress kPeer{{2, 0, 0, 0, 0, 2}};
constexpr std::uint16_t kSession = 7;

/// From LCP to an open link with an MRU of 600 and one name server, as the peer says it.
constexpr std::string_view kDialogue[] = {"c021 0101000d 01040258 0305c22305",
                                          "c021 04010008 010405d4 ",
                                          "c021 0402000a 050600000000",
                                          "c021 02030004",
                                          "c223 01090007 02abcd",
                                          "c223 03090004",
                                          "8021 0101000a 03060a000001",
                                          "8021 0401000a 830600000000",
                                          "8021 03020010 03060a000002 81060a000035",
                                          "8021 02030010 03060a000002 81060a000035"};

Buffer from_hex(std::string_view spaced) {
  std::string digits(spaced);
  std::erase(digits, ' ');
  Buffer bytes(digits.size() / 2);
  EXPECT_TRUE(base::from_hex(digits, bytes));
  return bytes;
}

/// A client whose session has just been granted.
struct Dialled {
  Dialled() {
    client.time_out(now);
    const Buffer tags = from_hex(sent.at(0));
    client.receive({kOwn, kPeer, Code::pado, 0, tags}, now);
    client.receive({kOwn, kPeer, Code::pads, kSession, tags}, now);
  }

  /// Returns the payloads of the frames that answer it.
  std::vector<std::string> hear(std::string_view hex) {
    sent.clear();
    client.receive({kOwn, kPeer, Code::session_data, kSession, from_hex(hex)}, now);
    return sent;
  }

  void hear_dialogue(std::size_t lines = std::size(kDialogue)) {
    for (const std::string_view line : std::span(kDialogue).first(lines)) hear(line);
  }

  void wait_until_quiet() {
    for (int wakes = 0; wakes < 100 && client.due() != kNever; ++wakes) {
      client.time_out(now = client.due());
    }
  }

  Time now{};
  std::vector<std::string> sent;
  Client client{
      {.logins = {Protocol::chap, Protocol::pap}, .accounts = {{Protocol::chap, {"me", "pw"}}}},
      kOwn,
      [this](base::Bytes frame) {
        base::to_hex(frame.subspan(20), sent.emplace_back(2 * (frame.size() - 20), ' '));
      },
      now};
};

TEST(PppClient, ObjectsToWhatItCannotDo) {
  Dialled line;
  const std::pair<const char*, const char*> cases[] = {
      {"c021 01010012 010405d4 020600000000 0702 0802", "c0210401000e02060000000007020802"},
      {"c021 01020008 010405dc", "c02103020008010405d4"},
      {"c021 01030008 01040040", "c0210303000801040240"},
      {"c021 01040009 0305c22381", "c021030400090305c22305"},
      {"c021 01050008 0304c227", "c021030500080304c023"},
      {"c021 20060004", "c0210702000820060004"}};
  for (const auto& [request, answer] : cases) EXPECT_THAT(line.hear(request), ElementsAre(answer));
}

TEST(PppClient, OpensWithThePeersTermsAndKeepsToThem) {
  Dialled line;
  line.hear_dialogue();
  const Link link = line.client.link().value();
  EXPECT_EQ(link.addresses.local.text(), "10.0.0.2");
  EXPECT_EQ(link.addresses.primary_dns.text(), "10.0.0.53");
  EXPECT_TRUE(link.addresses.secondary_dns.is_any());
  EXPECT_EQ(link.mtu, 600);

  EXPECT_THAT(line.hear("c021 0921000a 11223344 beef"), ElementsAre("c0210a21000a00000000beef"));
  EXPECT_THAT(line.hear("8057 01010004"), ElementsAre("c0210804000a805701010004"));
  EXPECT_THAT(line.hear("c223 010a0007 021234"), ElementsAre(StartsWith("c223020a001710")));

  line.client.receive({kOwn, {{2, 0, 0, 0, 0, 3}}, Code::padt, kSession}, line.now);
  line.client.receive({kOwn, kPeer, Code::padt, kSession + 1}, line.now);
  EXPECT_TRUE(line.client.link());
  EXPECT_THAT(line.hear("c021 05300004"), ElementsAre("c02106300004", ""));
  EXPECT_EQ(line.client.ending(), Client::Ending::link_failed);
}

TEST(PppClient, TakesNoAddressesBeforeItsLoginIsAccepted) {
  Dialled line;
  line.hear_dialogue(4);
  EXPECT_THAT(line.hear("c223 03000004"), IsEmpty());
  EXPECT_THAT(line.hear(kDialogue[6]), IsEmpty());
}

TEST(PppClient, GivesUpOnAPeerThatFallsSilentInAnyPhase) {
  for (std::size_t lines = 0; lines < std::size(kDialogue); ++lines) {
    Dialled line;
    line.hear_dialogue(lines);
    line.wait_until_quiet();
    EXPECT_EQ(line.client.ending(), Client::Ending::link_failed) << lines;
    EXPECT_LE(line.now, 30s);
  }
}

TEST(PppClient, EndsOrOpensWhateverItHearsInAnyPhase) {
  std::mt19937 random(1);
  for (int round = 0; round < 2000; ++round) {
    Dialled line;
    line.hear_dialogue(random() % (std::size(kDialogue) + 1));
    for (int packets = 0; packets < 20; ++packets) {
      Buffer bytes = from_hex(kDialogue[random() % std::size(kDialogue)]);
      bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random() >> random() % 32);
      if (random() % 4 == 0) bytes.resize(random() % 40, static_cast<std::uint8_t>(random()));
      line.client.receive({kOwn, kPeer, Code::session_data, kSession, Buffer(bytes)}, line.now);
    }
    line.wait_until_quiet();
    ASSERT_TRUE(line.client.ending() || line.client.link()) << round;
  }
}

}  // namespace
}  // namespace host::ppp
