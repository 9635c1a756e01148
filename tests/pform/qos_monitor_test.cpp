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

// A report needs a server's address and port, and one call's report at a time: opening refuses
// (0) each of these and leaves monitoring as it was; the first open that may, says so (1). The
// server is on this machine, as closing sends the report to it.
TEST(QosMonitor, OpeningRefusesNoServerAndASecondOpen) {
  const base::Ipv4Address server(127, 0, 0, 1);
  const base::Ipv4Address peer(127, 0, 0, 2);
  ASSERT_FALSE(qos_monitor_is_on());
  const base::Endpoint refused[] = {{base::Ipv4Address(), 5005}, {server, 0}};
  for (const base::Endpoint& endpoint : refused) {
    EXPECT_EQ(qos_monitor_open(endpoint, 10, peer), 0) << endpoint.address.text().c_str();
    EXPECT_FALSE(qos_monitor_is_on());
  }
  EXPECT_EQ(qos_monitor_open({server, 5005}, 10, peer), 1);
  EXPECT_TRUE(qos_monitor_is_on());
  EXPECT_EQ(qos_monitor_open({server, 5006}, 10, peer), 0);
  EXPECT_TRUE(qos_monitor_is_on());
  qos_monitor_close();
  EXPECT_FALSE(qos_monitor_is_on());
}

}  // namespace
}  // namespace orv
