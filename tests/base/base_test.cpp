// The byte reader and writer, fixed texts and addresses.
#include <gmock/gmock.h>

#include "base/address.h"
#include "base/bytes.h"
#include "base/text.h"

namespace base {
namespace {

using testing::ElementsAre;

TEST(ByteReader, ReadsBothOrdersAndStaysFailedAfterTheEnd) {
  const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 'h', 'i', 0, 'x', 0x9A};
  ByteReader in(bytes);
  EXPECT_EQ(in.be16(), 0x1234);
  EXPECT_EQ(in.le16(), 0x7856);
  EXPECT_EQ(in.text(4), "hi");
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.be16(), 0);
  EXPECT_EQ(in.seek(0).u8(), 0);
  EXPECT_FALSE(in.ok());
  EXPECT_FALSE(ByteReader(bytes).skip(1).skip(SIZE_MAX).ok());
}

TEST(ByteWriter, WritesNothingOfOrAfterAFieldThatDoesNotFit) {
  std::array<std::uint8_t, 9> buffer{};
  ByteWriter out(buffer);
  EXPECT_TRUE(out.be16(0x1234).le16(0x5678).text("abc", 2).text("d", 2).ok());
  EXPECT_FALSE(out.be16(0xFFFF).u8(0xFF).ok());
  EXPECT_THAT(buffer, ElementsAre(0x12, 0x34, 0x78, 0x56, 'a', 'b', 'd', 0, 0));
}

TEST(FixedText, CutsWhatDoesNotFitAndSaysSo) {
  auto text = FixedText<4>::format("%d", 123456);
  EXPECT_STREQ(text.c_str(), "1234");
  text.truncate(3);
  EXPECT_FALSE(text.append("xy"));
  EXPECT_STREQ(text.c_str(), "123x");
}

TEST(Ipv4Address, IsDecimalAndStrict) {
  EXPECT_EQ(Ipv4Address::parse("010.000.001.255"), Ipv4Address(10, 0, 1, 255));
  for (const char* bad : {"", "1.2.3", "1.2.3.4.", "1..3.4", "256.1.1.1", "-1.2.3.4", "1.2.3.4 "}) {
    EXPECT_FALSE(Ipv4Address::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace base
