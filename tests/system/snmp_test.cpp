// The SNMP traps, which a developer sends from the shell, as a trap receiver gets them.
#include "base/hex.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class SnmpTraps : public Registered {
 protected:
  void SetUp() override {
    phone_setup.settings["TRAP_IP"] = host.address().text().c_str();
    Registered::SetUp();
  }

  /// Each trap that arrives, in hexadecimal.
  std::vector<std::string> traps_after(const std::string& line) {
    received.clear();
    phone().shell(line);
    lab.run(100ms);
    return received;
  }

  std::vector<std::string> received;
  lab::UdpSocket receiver{host, 162, [this](const lab::Datagram& datagram) {
                            std::string digits(2 * datagram.payload.size(), ' ');
                            base::to_hex(datagram.payload, digits);
                            received.push_back(digits);
                          }};
};

// An SNMPv2-Trap of the community "public" whose request identifier counts up from 0x40000002,
// with sysUpTime.0 and, as snmpTrapOID.0, the kind's identifier under the private subtree.
TEST_F(SnmpTraps, EachKindSendsItsTrapWithTheNextRequestIdentifier) {
  const std::string version_and_community =
      "020101"
      "04067075626c6963";
  const std::string up_time = "06082b0601020101030043";
  const std::string trap_oid = "060a2b06010603010104010006";
  // 1.3.6.1.4.1.99731.4.6.301.7, then the kind.
  const std::string status = "0e2b06010401868b130406822d07";
  std::uint32_t request = 0x40000002;
  for (const int kind : {2, 2, 1, 3}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> traps = traps_after("orv7700_TrapSend " + std::to_string(kind));
    ASSERT_EQ(traps.size(), 1U);
    char request_id[16];
    std::snprintf(request_id, sizeof request_id, "0204%08x", request++);
    EXPECT_THAT(traps[0], HasSubstr(version_and_community + "a7"));
    EXPECT_THAT(traps[0], HasSubstr(std::string(request_id) + "020100020100"));
    EXPECT_THAT(traps[0], HasSubstr(up_time));
    EXPECT_TRUE(traps[0].ends_with(trap_oid + status + "0" + std::to_string(kind)));
  }
  for (const char* kind : {"0", "4"})
    EXPECT_THAT(traps_after(std::string("orv7700_TrapSend ") + kind), IsEmpty());
}

}  // namespace
}  // namespace tests
