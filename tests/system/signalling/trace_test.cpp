// What a developer reads of the signalling in the trace.
#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::uint8_t kRrQuestion = 114;
constexpr std::uint8_t kRrAnswer = 114;

using SignallingTrace = Registered;

// Each message the telephone sends is traced by its name, but for the answers to the server's
// frequent questions, which would drown the rest.
TEST_F(SignallingTrace, NamesEachMessageSentButTheAnswersToTheServersQuestions) {
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  phone().history().console.clear();
  phone().press("1");
  lab.run(500ms);
  EXPECT_THAT(phone().console(), HasSubstr("KP: [     WIDE_EVENT_DATA]  ========> "));

  phone().history().console.clear();
  server.forget_reports();
  order(large(kRrQuestion, ""));
  EXPECT_EQ(server.reports(kRrAnswer).size(), 1U);
  EXPECT_THAT(phone().console(), Not(HasSubstr("========> ")));
}

}  // namespace
}  // namespace tests::signalling
