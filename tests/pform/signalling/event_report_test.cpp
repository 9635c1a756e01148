// The signalling client's event report: fifty events may wait, and no more.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "host/program/events.h"
#include "pform/application/signalling/client.h"
#include "pform/application/signalling/events.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/task.h"
#include "tests/support/in_task.h"
#include "tests/support/new_program.h"

namespace tests {
namespace {

using namespace orv;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

class EventReport : public testing::Test, host::Events {
 protected:
  EventReport() { host::report_events_to(this); }
  ~EventReport() override { host::report_events_to(nullptr); }

  /// The remarks with which the client's task traced the events that it handled, in order.
  [[nodiscard]] std::vector<std::string> handled() const {
    std::vector<std::string> remarks;
    for (std::size_t at = printed.find(" : KP: "); at != std::string::npos;
         at = printed.find(" : KP: ", at + 1)) {
      const std::size_t start = at + 7;
      remarks.push_back(printed.substr(start, printed.find('\r', start) - start));
    }
    return remarks;
  }

  std::string printed;

 private:
  void console(std::string_view text) override { printed += text; }
};

TEST_F(EventReport, RefusesTheFiftyFirstWaitingEventAndLeavesTheFiftyAsTheyWere) {
  in_a_new_program([&] {
    in_task([&] {
      mvxCreate();
      gw_config_record.spy_level = SPY_INFO;
      kp_Task_create(SPY_INFO);
      port::taskDelay(100);
      printed.clear();

      // Events that only mark the client's state, each traced with its own remark.
      constexpr kp_event kWaiting[] = {KP_EVENT_WAN_UP, KP_EVENT_LINK_TEST_FAIL};
      std::vector<std::string> expected;
      {
        // The client's task cannot run, so every event waits.
        const port::PreemptionLock lock;
        for (int event = 0; event < 50; ++event) {
          const kp_event waiting = kWaiting[event % 2];
          EXPECT_EQ(kp_report_message(waiting), 1) << event;
          expected.emplace_back(waiting == KP_EVENT_WAN_UP
                                    ? "WAN CONNECTTED !!!"
                                    : "fail link_status in the LARGE_LINK_TEST");
        }
        EXPECT_EQ(kp_report_message(KP_EVENT_IP_CONFLICT), 0);
      }
      port::taskDelay(100);
      EXPECT_THAT(printed, HasSubstr("[kp_report_message]Queue error(rc=0, count=50)\n"));
      EXPECT_THAT(handled(), ElementsAreArray(expected));

      EXPECT_EQ(kp_report_message(KP_EVENT_IP_CONFLICT), 1) << "once the queue has room again";
      port::taskDelay(100);
      expected.emplace_back("NETWORK ERROR(IP Conflict) !!!");
      EXPECT_THAT(handled(), ElementsAreArray(expected));
    });
  });
}

}  // namespace
}  // namespace tests
