// The developer's message test: each kind is a message of the router, which the telephone carries
// out as it would the same message from its own tasks.
#include "tests/support/voice.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class MessageTest : public OneVoice {
 protected:
  MessageTest() : OneVoice(lab::Dialect::kp, 0) {}

  /// The key events that reached the server since the last call, as their type and code.
  std::vector<std::uint8_t> events() {
    std::vector<std::uint8_t> all;
    for (const lab::Report& report : server.reports(lab::kEventReport)) {
      all.insert(all.end(), report.payload.begin(), report.payload.end());
    }
    server.forget_reports();
    return all;
  }

  /// Types the test at the shell, and listens from then on.
  Span run_test(const std::string& line, lab::Time duration) {
    const lab::Time from = lab.now();
    phone().shell(line);
    lab.run(duration);
    return {from, lab.now()};
  }

  /// The lengths of the bursts of sound and of the silences between them, in milliseconds.
  static std::vector<int> cadence(const lab::Sound& sound) {
    std::vector<int> measured;
    lab::Time edge{};
    for (const auto& burst : sound.bursts()) {
      if (!measured.empty()) measured.push_back(static_cast<int>((burst.start - edge).count()));
      measured.push_back(static_cast<int>(burst.length.count()));
      edge = burst.end();
    }
    return measured;
  }

  static auto near(const std::vector<int>& expected) {
    return testing::Pointwise(testing::Truly([](const std::tuple<int, int>& pair) {
                                return std::abs(std::get<0>(pair) - std::get<1>(pair)) <= 12;
                              }),
                              expected);
  }
};

// Kind 5 is the key 5 pressed and released, once for each message.
TEST_F(MessageTest, KindFiveIsTheKeyFivePressedOncePerMessage) {
  events();
  run_test("orv_msg_test 5, 3", 500ms);
  EXPECT_THAT(events(), ElementsAre(4, 5, 4, 5, 4, 5));
}

// Kind 1 is the server's two-byte text "test" where the display stands; kind 4 writes the image
// index.
TEST_F(MessageTest, KindOneShowsTheTextTestAndKindFourChoosesTheFirstImage) {
  order(lab::order::show("", ""));
  ASSERT_THAT(phone().shell("lcd_buffer_display"), HasSubstr("position = (0, 1)"));
  run_test("orv_msg_test 1, 1", 200ms);
  EXPECT_TRUE(phone().shows("test"));
  // As a text of two-byte characters, which moves the position on by one cell less.
  const std::string kept = phone().shell("lcd_buffer_display");
  EXPECT_THAT(kept, HasSubstr("lcd_mcb.line2    = test "));
  EXPECT_THAT(kept, HasSubstr("position = (3, 1)"));

  phone().shell(R"(sys_setenv "IMAGE_INDEX", "2")");
  run_test("orv_msg_test 4, 1", 200ms);
  EXPECT_EQ(phone().setting("IMAGE_INDEX"), "1");
}

// Kind 3 selects the speaker and then the handset, once for each message.
TEST_F(MessageTest, KindThreeSelectsTheSpeakerAndThenTheHandset) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  phone().history().console.clear();
  run_test("orv_msg_test 3, 2", 300ms);
  std::vector<std::string> selected;
  const std::string& console = phone().console();
  for (std::size_t at = 0; (at = console.find("[SM]dsp_action: ", at)) != std::string::npos;) {
    at += 16;
    selected.push_back(console.substr(at, console.find('.', at) - at));
  }
  EXPECT_THAT(selected, ElementsAre("SPEAKMODE", "HANDSET", "SPEAKMODE", "HANDSET"));
}

// Kinds 2 and those beyond 7 are nothing at all.
TEST_F(MessageTest, KindsWithNoMessageSendNothing) {
  order(lab::order::show("Idle", "Kept"));
  events();
  const Span span = run_test("orv_msg_test 2, 4", 300ms);
  const Span beyond = run_test("orv_msg_test 8, 4", 300ms);
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_THAT(phone().lcd(), ElementsAre("Idle", "Kept"));
  EXPECT_THAT(heard(span).bursts(), IsEmpty());
  EXPECT_THAT(heard(beyond).bursts(), IsEmpty());
}

// Kind 6 is tone 16, the first row of the tone list: 350 and 440 Hz, a second on and a quarter
// off, without end; kind 7 the third ring cadence, three short bursts, without end.
TEST_F(MessageTest, KindSixPlaysTheFirstToneWithoutEndAndKindSevenTheThirdRing) {
  const Span tone = run_test("orv_msg_test 6, 1", 6s);
  order(lab::order::tone(0));
  lab.run(1s);
  const Span ring = run_test("orv_msg_test 7, 1", 9s);
  order(lab::order::ring(0));

  EXPECT_THAT(cadence(heard(tone)), near({1000, 250, 1000, 250, 1000, 250, 1000, 250, 1000}));
  const lab::Sound first = heard(tone).between(heard(tone).bursts().at(0).start + 10ms,
                                               heard(tone).bursts().at(0).start + 900ms);
  EXPECT_NEAR(first.level_at(350), first.level_at(440), 0.7);
  EXPECT_NEAR(first.level_at(350), first.level() - 3, 0.7);
  // Its three bursts come again after the long pause, and go on until the ring is stopped.
  const std::vector<int> rings = cadence(heard(ring));
  ASSERT_EQ(rings.size(), 11U);
  EXPECT_THAT(std::vector(rings.begin(), rings.begin() + 5), near({130, 200, 130, 200, 130}));
  EXPECT_THAT(std::vector(rings.begin() + 6, rings.end()), near({130, 200, 130, 200, 130}));
}

}  // namespace
}  // namespace tests
