// Requests on the control socket, as the lab and other clients may write them.
#include "host/program/protocol.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace host::protocol {
namespace {

// Feeds JSON lines to parse_request and looks at what comes back: a variant holding a Frame, or a
// thrown Refusal. The first test varies letter case, spacing, key order and escapes and expects
// equal port and bytes; the second holds lines that come close to a good frame and must all throw.
TEST(Protocol, AFrameMeansTheSameHoweverItIsSpelt) {
  const std::vector<std::uint8_t> bytes{0x00, 0x1F, 0xA0, 0xFF};
  const std::string spellings[] = {
      R"({"do":"frame","port":"pc","hex":"001fa0ff"})",
      R"({"do":"frame","port":"pc","hex":"001FA0ff"})",
      R"({ "do": "frame", "port": "pc", "hex": "001fa0ff" })",
      R"({"hex":"001fa0ff","port":"pc","do":"frame"})",
      R"({"do":"frame","port":"p\u0063","hex":"001f\u00610ff"})",
  };
  for (const std::string& line : spellings) {
    const Request request = parse_request(line);
    const auto* frame = std::get_if<Frame>(&request);
    ASSERT_NE(frame, nullptr) << line;
    EXPECT_EQ(frame->port, EthernetPort::pc) << line;
    EXPECT_EQ(frame->bytes, bytes) << line;
  }
  // No digits at all is a valid frame of no bytes, not a refusal.
  EXPECT_TRUE(
      std::get<Frame>(parse_request(R"({"do":"frame","port":"lan","hex":""})")).bytes.empty());
}

TEST(Protocol, AFrameThatIsNearlyWellFormedIsRefused) {
  // An odd count of digits, a sign that a lenient number parser would accept, a surplus brace and
  // a repeated key are all refused.
  const std::string lines[] = {
      R"({"do":"frame","port":"wan","hex":"00"})",
      R"({"do":"frame","port":"lan","hex":"0"})",
      R"({"do":"frame","port":"lan","hex":"0g"})",
      R"({"do":"frame","port":"lan","hex":"+1"})",
      R"({"do":"frame","port":"lan","hex":"00"}})",
      R"({"do":"frame","port":"lan","hex":"00","hex":"0"})",
      R"({"do":"frame","port":"lan","hex":")" + std::string(2 * 65536, '0') + R"("})",
  };
  for (const std::string& line : lines) {
    EXPECT_THROW(parse_request(line), Refusal) << line.substr(0, 60);
  }
}

}  // namespace
}  // namespace host::protocol
