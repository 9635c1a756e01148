// 802.1X on the simulated clock, with the test as the authenticator.
#include <random>

#include "base/hex.h"
#include "tests/support/system_test.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Frames are written in hexadecimal, from the EAPOL header on.
constexpr const char* kStart = "01010000";
constexpr const char* kAskIdentity = "010000050107000501";
constexpr const char* kIdentity = "0100000902070009016465736b";

class Dot1x : public SystemTest {
 protected:
  void SetUp() override {
    lab::Settings settings = static_address({192, 168, 100, 10});
    settings.insert({{"8021X_ENABLE", "1"}, {"8021X_ID", "desk"}, {"8021X_PWD", "sesame"}});
    phone = &start({.settings = settings});
    ASSERT_THAT(heard_in(10s), ElementsAre(kStart));
  }

  static lab::Frame frame_of(const std::string& eapol) {
    const std::string digits = "0180c2000003020000000001888e" + eapol;
    lab::Frame frame(digits.size() / 2);
    EXPECT_TRUE(base::from_hex(digits, frame));
    return frame;
  }

  std::vector<std::string> heard_in(lab::Time time) {
    authenticator.clear();
    lab.run(time);
    std::vector<std::string> heard;
    for (const lab::SeenFrame& frame : authenticator.frames()) {
      std::string digits(2 * frame.bytes.size(), ' ');
      base::to_hex(frame.bytes, digits);
      if (!digits.starts_with("0180c2000003") || digits.substr(24, 4) != "888e") continue;
      heard.push_back(digits.substr(28, 8 + 2 * std::stoul(digits.substr(32, 4), nullptr, 16)));
    }
    return heard;
  }

  std::vector<std::string> answer_to(const std::string& eapol) {
    authenticator.send(frame_of(eapol));
    return heard_in(100ms);
  }

  lab::Station authenticator{lab.lan()};
  lab::Telephone* phone = nullptr;
};

TEST_F(Dot1x, AnswersItsIdentityAndAChallengeAndDeclinesOtherMethods) {
  EXPECT_TRUE(phone->has_shown("802.1x Init"));
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
  EXPECT_THAT(answer_to("010000050108000506"), ElementsAre("01000006020800060304"));
  // 50 bytes of "A", so that the digest's padding takes a second block. The value is md5sum's.
  std::string challenge = "01000038010900380432";
  for (int i = 0; i < 50; ++i) challenge += "41";
  EXPECT_THAT(answer_to(challenge),
              ElementsAre("01000016020900160410e803b519f6c70beb8f543085ac7b03a9"));
  EXPECT_THAT(answer_to("0100000403090004"), IsEmpty());
  EXPECT_THAT(heard_in(100s), IsEmpty());
  EXPECT_TRUE(phone->has_printed("Supp Authenticated:6"));
  EXPECT_THAT(answer_to(challenge), ElementsAre(StartsWith("010000160209"))) << "and only once";
  EXPECT_FALSE(phone->has_printed("sesame"));

  phone->type("usrDot1xSuppStop\n");
  EXPECT_THAT(heard_in(5s), ElementsAre("01020000"));
  EXPECT_THAT(answer_to(kAskIdentity), IsEmpty());
  EXPECT_TRUE(phone->has_printed("(dot1xEapolRcvRtn) - No protocol bound [esw-3] "));
  EXPECT_THAT(phone->shell(R"(usrDot1xSuppInit "desk", "sesame")"),
              HasSubstr("dot1xEapolAttach_app() Failed..\nvalue = -1"));
  EXPECT_THAT(heard_in(100ms), IsEmpty());
  EXPECT_TRUE(phone->has_printed("dot1xEapolAttach-EAPOL is already attached,esw-3"));
}

// The console follows the supplicant: each frame it takes and sends, each start, each challenge it
// cannot answer, a repeated request for its identity once it has chosen MD5, and its stop.
TEST_F(Dot1x, TheConsoleShowsEachFrameEachStartAndEachChallengeItCannotAnswer) {
  EXPECT_TRUE(phone->has_printed("inside TxStart_app\nInside Send_app\n"));
  const struct {
    const char* request;
    const char* printed;
  } steps[] = {
      {kAskIdentity, "EAPOL packet has been received\nInside Send_app\n"},
      {"010000050108000504", "EAPOL packet has been received\nInvalid Challenge MD5 request!!!\n"},
      {"0100000701090007040041", "EAPOL packet has been received\nInvalid MD5 Challenge..!!!\n"},
      {"010000050107000501", "EAPOL packet has been received\nReceive Request/Identity Again.\n"},
  };
  for (const auto& step : steps) {
    phone->history().console.clear();
    authenticator.send(frame_of(step.request));
    lab.run(100ms);
    EXPECT_THAT(phone->console(), HasSubstr(step.printed)) << step.request;
  }
  // A code that EAP does not have.
  authenticator.send(frame_of("0100000405090004"));
  lab.run(100ms);
  EXPECT_TRUE(phone->has_printed("dot1xSuppEapProcess: unhandled EAP type 5\n"));
  phone->history().console.clear();
  phone->shell("usrDot1xSuppStop");
  EXPECT_THAT(phone->console(), HasSubstr("Now Supplicant Stopping\nInside Send_app\n"));
}

TEST_F(Dot1x, AnswersInTheNatTypeToo) {
  phone->shell(R"(sys_setenv "NET_NAT_MODE", "TRUE")");
  phone->power_cycle();
  ASSERT_THAT(heard_in(10s), ElementsAre(kStart));
  EXPECT_TRUE(phone->has_printed("\ncpmac0"));
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
}

TEST_F(Dot1x, TheShellShowsTheSupplicantAndItsDevice) {
  EXPECT_THAT(phone->shell("dot1xSuppShow"), HasSubstr("CONNECTING, unauthorized"));
  EXPECT_THAT(phone->shell("i"), testing::ContainsRegex("\ntDot1xSupp +[0-9a-f]+ +100 "));
  EXPECT_THAT(phone->shell("dot1xEapolIoctl_app 2"), HasSubstr(R"(value = "esw")"));
  // The environment's section begins with "TIENV".
  const std::string sections = phone->shell("FMMDumpAllSections");
  const std::string base = sections.substr(sections.find("0x", sections.find("ENV")), 10);
  EXPECT_THAT(phone->shell("dot1xEapolPacketPrint_app " + base + ", 2"),
              HasSubstr("Len : 2 \ndot1xEapolPacketPrint-Packet : 0x54 0x49 \n"));
}

TEST_F(Dot1x, HoldsForAMinuteAfterARefusal) {
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
  EXPECT_THAT(answer_to("0100000a0108000a040441414141"), ElementsAre(StartsWith("010000160208")));
  authenticator.send(frame_of("0100000404080004"));
  EXPECT_THAT(heard_in(58'900ms), IsEmpty());
  EXPECT_TRUE(phone->has_printed("[EAP-MD5] Authentication FAILURE"));
  EXPECT_THAT(heard_in(1200ms), ElementsAre(kStart));
}

TEST_F(Dot1x, TakesASuccessWithoutAnyMethodAtItsNextTimer) {
  EXPECT_THAT(answer_to("0100000403070004"), IsEmpty());
  EXPECT_TRUE(phone->has_printed("EAP-Success received for pSupp=0x"));
  EXPECT_FALSE(phone->has_printed("Supp Authenticated"));
  EXPECT_THAT(heard_in(30s), IsEmpty()) << "no second EAPOL-Start";
  EXPECT_TRUE(phone->has_printed("Supp Authenticated:6"));
  EXPECT_TRUE(phone->has_printed("dot1xSuppTxRspAuth: no authentication protocol response\n"));
}

TEST_F(Dot1x, StartsAgainThirtySecondsAfterEachStart) {
  // The one-second timer runs from the supplicant's start, so the first period may end up to a
  // second early; from then on each start comes as the timer runs out.
  std::vector<lab::Time> starts;
  const auto note_starts = [&] {
    for (const lab::SeenFrame& frame : authenticator.frames()) {
      if (frame.bytes.size() > 15 && frame.bytes[12] == 0x88 && frame.bytes[13] == 0x8E &&
          frame.bytes[15] == 1) {
        starts.push_back(frame.at);
      }
    }
    authenticator.clear();
  };
  note_starts();
  lab.run(75s);
  note_starts();
  ASSERT_EQ(starts.size(), 3U);
  EXPECT_GT(starts[1] - starts[0], 29s);
  EXPECT_LE(starts[1] - starts[0], 30s);
  EXPECT_GE(starts[2] - starts[1], 30s);
  EXPECT_LT(starts[2] - starts[1], 30s + 20ms);
}

TEST_F(Dot1x, TakesThePortAsOpenAfterThreeUnansweredStarts) {
  EXPECT_THAT(heard_in(75s), ElementsAre(kStart, kStart));
  EXPECT_FALSE(phone->has_printed("Supp Authenticated"));
  EXPECT_THAT(heard_in(100s), IsEmpty());
  EXPECT_TRUE(phone->has_printed("Supp Authenticated:6"));
}

TEST_F(Dot1x, ChecksEachKeyFrameAndHasNoSlotForItsKey) {
  // RC4 descriptors with the replay counter 1 and the IV 00 01 .. 0f. The signatures are HMAC-MD5
  // by Python's hmac, keyed with the empty session key that EAP-MD5 leaves.
  constexpr const char* kReplayAndIv = "0000000000000001000102030405060708090a0b0c0d0e0f";
  constexpr const char* kUnsigned = "00000000000000000000000000000000";
  struct Case {
    std::string head;  ///< EAPOL header, descriptor type and key length.
    std::string tail;  ///< Index, signature and key.
    const char* logged;
    const char* outcome;
  };
  const Case cases[] = {
      {"01030031020005", std::string("01") + kUnsigned + "aaaaaaaaaa",
       "dot1xSuppKeyValidate: Non-WB4 key type 2 unhandled", "key invalid"},
      {"01030030010005", std::string("01") + kUnsigned + "aaaaaaaa",
       "dot1xSuppKeyValidate: Invalid EAPOL length 48 for 5 byte key", "key invalid"},
      {"0103003a01000e", std::string("01") + kUnsigned + "aaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "Key length is 14 is too big for EAPOL_KEY_MAX_SIZE of 13", "key invalid"},
      {"0103002c010005", std::string("01") + kUnsigned,
       "Use of 5 bytes of session key needed but session key is only 0 bytes", "key invalid"},
      {"01030031010005", std::string("01") + kUnsigned + "aaaaaaaaaa",
       "dot1xSuppKeyValidate: Key signature check failed", "key invalid"},
      {"01030031010005", "05c14231f1a94a8c0678457fd6ab1641ccaaaaaaaaaa",
       "dot1xSuppValidate: Invalid key index 5.  Only 4 key slots in 802.11 driver", "key invalid"},
      {"01030031010005", "812224f95af462705fb3dcb783596cfa2faaaaaaaaaa",
       "dot1xSuppKeySet: Failed to set esw3 40/64-bit WEP",
       "Failed to put WEP Key of length 5 in slot 1 as a unicast key"},
      {"0103003901000d", "029c6f90f468408c5de8bb431faf284236bbbbbbbbbbbbbbbbbbbbbbbbbb",
       "dot1xSuppKeySet: Failed to set esw3 104/128-bit WEP",
       "Failed to put WEP Key of length 13 in slot 2 as a multicast key"},
      {"01030033010007", "008c1a5c8445b623964b7f016f4af54111cccccccccccccc",
       "dot1xSuppKeySet: Invalid WEP key length of 56 bits",
       "Failed to put WEP Key of length 7 in slot 0 as a multicast key"},
      {"01030031010005", "0425d61e80253e571430f262a117062f1daaaaaaaaaa",
       "dot1xSuppValidate: Invalid key index 4.  Only 4 key slots in 802.11 driver", "key invalid"},
      {"01030031010005", "8360c5fcc912fe1f112ca08c2417188d27aaaaaaaaaa",
       "dot1xSuppKeySet: Failed to set esw3 40/64-bit WEP",
       "Failed to put WEP Key of length 5 in slot 3 as a unicast key"},
  };
  for (const Case& each : cases) {
    phone->history().console.clear();
    EXPECT_THAT(answer_to(each.head + kReplayAndIv + each.tail), IsEmpty());
    EXPECT_THAT(phone->console(), HasSubstr(each.logged)) << each.head << each.tail;
    EXPECT_THAT(phone->console(), HasSubstr(std::string("dot1xSuppKeyProcess: ") + each.outcome));
  }
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
}

TEST_F(Dot1x, DropsWhatIsMalformedAndOutlivesRubbish) {
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
  for (const char* const bad : {
           "010001000107000501",      // The EAPOL length runs past the frame.
           "010000050107010001",      // So does the EAP length.
           "010000040107000401",      // The type lies outside the packet.
           "010500050107000501",      // No such EAPOL type.
           "01000006010800060400",    // An empty challenge.
           "0100000701080007040241",  // A challenge that runs past the packet.
       }) {
    EXPECT_THAT(answer_to(bad), IsEmpty()) << bad;
  }

  std::mt19937 random(1);
  for (int i = 0; i < 3000; ++i) {
    lab::Frame frame = frame_of("0100000a0108000a040441414141");
    for (int flips = 0; flips < 2; ++flips)
      frame[14 + random() % 14] = static_cast<std::uint8_t>(random() >> (i % 2 == 0 ? 0 : 29));
    frame.resize(14 + random() % (i % 10 == 0 ? 1500 : 50));
    authenticator.send(frame);
    if (i % 50 == 0) lab.run(20ms);
  }
  lab.run(2s);
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
}

// A frame of the least size carries a short body and padding: data of up to 46 bytes after the
// EAPOL header may run beyond the body, but no more.
TEST_F(Dot1x, TakesAShortBodyInAPaddedFrameOnly) {
  for (const auto& [data, answered] : {std::pair{46U, true}, {47U, false}}) {
    std::string request = kAskIdentity;
    request.resize(8 + 2 * data, '0');
    EXPECT_EQ(answer_to(request).size(), answered ? 1U : 0U) << data;
  }
}

// An identity or a password may have up to 255 characters. A longer one is refused before the
// device is looked at; this one is attached already, so any other start fails there.
TEST_F(Dot1x, TakesAnIdentityAndAPasswordOfUpTo255Characters) {
  const std::string longest(255, 'i');
  const struct {
    std::string identity;
    std::string password;
    const char* failure;
  } cases[] = {
      {longest, "p", "dot1xEapolAttach_app() Failed.."},
      {"i", longest, "dot1xEapolAttach_app() Failed.."},
      {longest + "i", "p", "dot1xSuppLogonSet() Failed.."},
      {"i", longest + "p", "dot1xSuppLogonSet() Failed.."},
  };
  for (const auto& each : cases) {
    const std::string answer =
        phone->shell("usrDot1xSuppInit \"" + each.identity + "\", \"" + each.password + "\"");
    EXPECT_THAT(answer, HasSubstr(std::string("Hello\nHello\n") + each.failure + "\nvalue = -1"))
        << each.identity.size() << " " << each.password.size();
  }
}

// A response, such as another supplicant's, is looked at only once the port is authenticated: by
// the method chosen, or by no one when none was.
TEST_F(Dot1x, AResponseGoesToTheChosenMethodOnlyOnceAuthenticated) {
  constexpr const char* kResponse = "010000050209000501";
  constexpr const char* kNoHandler =
      "dot1xSuppEapProcess: EAP-Response received with no EAP specific handler registered";
  constexpr const char* kMd5Refuses = "[EAP-MD5] Unavailable code";
  EXPECT_THAT(answer_to(kResponse), IsEmpty());
  lab.run(1s);
  EXPECT_FALSE(phone->has_printed(kNoHandler));

  // Authenticated without a method.
  EXPECT_THAT(answer_to("0100000403070004"), IsEmpty());
  lab.run(30s);
  ASSERT_TRUE(phone->has_printed("Supp Authenticated:6"));
  EXPECT_THAT(answer_to(kResponse), IsEmpty());
  lab.run(1s);
  EXPECT_TRUE(phone->has_printed(kNoHandler));

  // Authenticated through MD5.
  phone->history().console.clear();
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
  EXPECT_THAT(answer_to("0100000a0108000a040441414141"), ElementsAre(StartsWith("010000160208")));
  EXPECT_THAT(answer_to(kResponse), IsEmpty());
  lab.run(1s);
  EXPECT_FALSE(phone->has_printed(kMd5Refuses)) << "not yet authenticated";
  EXPECT_THAT(answer_to("0100000403080004"), IsEmpty());
  lab.run(30s);
  ASSERT_TRUE(phone->has_printed("Supp Authenticated:6"));
  EXPECT_THAT(answer_to(kResponse), IsEmpty());
  lab.run(1s);
  EXPECT_TRUE(phone->has_printed(kMd5Refuses));
  EXPECT_FALSE(phone->has_printed(kNoHandler));
}

// An identity exchange counts the starts afresh: an authenticator that then falls silent gets three
// more, each 30 s after the last, before the port is taken to be open.
TEST_F(Dot1x, AfterAnIdentityItStartsThreeTimesMoreBeforeTakingThePortAsOpen) {
  EXPECT_THAT(answer_to(kAskIdentity), ElementsAre(kIdentity));
  // The one-second timer runs from the supplicant's start, so the wait may end up to a second
  // early.
  EXPECT_THAT(heard_in(28'900ms), IsEmpty());
  EXPECT_THAT(heard_in(1200ms), ElementsAre(kStart)) << "30 s after the identity";
  EXPECT_THAT(heard_in(85s), ElementsAre(kStart, kStart));
  EXPECT_FALSE(phone->has_printed("Supp Authenticated"));
  EXPECT_THAT(heard_in(10s), IsEmpty());
  EXPECT_TRUE(phone->has_printed("Supp Authenticated:6"));
}

}  // namespace
}  // namespace tests
