// The voice-quality report's switch, which the end of every call turns off.
#include "pform/application/dsp/rtp/qos_monitor.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(QosMonitor, ClosingSaysSoWhetherOrNotItWasOn) {
  ASSERT_FALSE(qos_monitor_is_on());
  EXPECT_EQ(qos_monitor_close(), 1);
  EXPECT_FALSE(qos_monitor_is_on());
  EXPECT_EQ(qos_monitor_close(), 1);
}

}  // namespace
}  // namespace orv
