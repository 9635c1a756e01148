// The key and hook reports, when the main task's queue cannot take them.
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::HasSubstr;

class KeyReports : public Registered {
 protected:
  KeyReports() : Registered({.runs_calls = false}) {}
};

// A report that the queue refuses is lost, and the log says which; one that it takes says nothing.
// A hook state other than down (1) and up (2) is no report at all.
TEST_F(KeyReports, ThatTheMainQueueRefusesAreLoggedAndLost) {
  const struct {
    const char* line;
    const char* logged;
  } reports[] = {
      {"key_down_report 5", "Can't send UIU_EVENT_KEY_DOWN message\n"},
      {"key_up_report 5, 200", "Can't send UIU_EVENT_KEY_UP message\n"},
      {"hook_report 1", "Can't send UIU_EVENT_HOOK_ON message\n"},
      {"hook_report 2", "Can't send UIU_EVENT_HOOK_OFF message\n"},
  };
  phone().history().console.clear();
  for (const auto& [line, logged] : reports) phone().shell(line);
  lab.run(500ms);
  EXPECT_FALSE(phone().has_printed("Can't send"));

  phone().shell(R"(taskSuspend "tMVX_MAIN")");
  for (int sent = 0; sent < 20; ++sent) {
    ASSERT_THAT(phone().shell("cm_send_to_uiu_message 77, 0, 0"), HasSubstr("value = 1 "));
  }
  for (const auto& [line, logged] : reports) {
    phone().history().console.clear();
    phone().shell(line);
    EXPECT_TRUE(comes_to_print(phone(), logged, 1s)) << line;
  }
  phone().history().console.clear();
  for (const char* line : {"hook_report 0", "hook_report 3", "hook_report 4"}) phone().shell(line);
  lab.run(500ms);
  EXPECT_FALSE(phone().has_printed("Can't send"));
  phone().shell(R"(taskResume "tMVX_MAIN")");
}

}  // namespace
}  // namespace tests
