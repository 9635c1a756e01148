#include "pform/application/taskmonitor/task_monitor.h"

#include <gtest/gtest.h>

#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

TEST(TaskMonitor, StartsWithAQueueThatRaisesItsEvents) {
  tests::in_task([] {
    mvxCreate();
    ASSERT_EQ(taskMonitor_init(SPY_OFF), 1);
    mxp_queue* queue = nullptr;
    mxp_tcb* monitor = nullptr;
    ASSERT_EQ(XqIdentify("TMQ", &queue), MXP_OK);
    ASSERT_EQ(XtIdentify("TM", &monitor), MXP_OK);
    EXPECT_EQ(XqPost(queue, 1), MXP_OK);
    mxp_events pending = 0;
    XevInquiry(monitor, &pending);
    EXPECT_EQ(pending, 33U);
  });
}

}  // namespace
}  // namespace orv
