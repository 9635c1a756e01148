// 802.1X against hostapd and its own EAP server.
#include <fstream>

#include "tests/support/interop_test.h"

namespace tests {
namespace {

// Starts hostapd with a user file of its own, then a telephone that logs in as "desk" over 802.1X.
// The tests read the outcome at both ends, from hostapd's EAP events and from the telephone's
// output or shell. phone() takes the front of the lab's list, so meet() has to come first.
class RealAuthenticator : public InteropTest {
 protected:
  /// Starts hostapd, and then a telephone with this password.
  Peer& meet(const std::string& password) {
    const std::string users = lab.folder() / "users";
    const std::string configuration = lab.folder() / "hostapd.conf";
    // Each stream is a temporary, closed at the end of its statement, so both files are complete
    // before hostapd reads them.
    std::ofstream(users) << "\"desk\" MD5 \"sesame\"\n";
    std::ofstream(configuration) << "interface=lan0\ndriver=wired\nieee8021x=1\nuse_pae_group_addr="
                                    "1\neap_server=1\neap_user_file="
                                 << users << "\n";
    join_lab_lan();
    Peer& hostapd = spawn(lan, "exec /usr/sbin/hostapd " + configuration);
    EXPECT_TRUE(comes_to_say(hostapd, "AP-ENABLED"));
    start({.settings = {{"8021X_ENABLE", "1"}, {"8021X_ID", "desk"}, {"8021X_PWD", password}}});
    return hostapd;
  }

  lab::Telephone& phone() { return *lab.telephones().front(); }
};

TEST_F(RealAuthenticator, AcceptsTheRightPassword) {
  EXPECT_TRUE(comes_to_say(meet("sesame"), "CTRL-EVENT-EAP-SUCCESS"));
  EXPECT_TRUE(comes_to_print(phone(), "[EAP-MD5] Authentication Success", 2s));
}

TEST_F(RealAuthenticator, RefusesAWrongOneAndTheTelephoneHolds) {
  EXPECT_TRUE(comes_to_say(meet("barley"), "CTRL-EVENT-EAP-FAILURE"));
  // Gives the telephone time to take in the failure before its state is read.
  lab.run(200ms);
  EXPECT_THAT(phone().shell("usrDot1xSuppShow"), testing::HasSubstr("HELD, unauthorized"));
}

}  // namespace
}  // namespace tests
