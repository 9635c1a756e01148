// Dial addresses, and their conversion from and to text.
#include "pform/application/taskmonitor/dial_address.h"

#include <gmock/gmock.h>

#include <string>

namespace orv {
namespace {

using testing::ElementsAre;

TEST(DialAddress, ConvertsBothWaysAndDropsWhatHasNoPlace) {
  const tsg_dial_addr address = tsg_ascii_to_dial_addr("1-2*#,%!Dex");
  EXPECT_THAT(std::vector(address.codes().begin(), address.codes().end()),
              ElementsAre(1, 2, 14, 15, 128, 127, 129, 13, 14));
  EXPECT_EQ(tsg_dial_addr_to_ascii(address).view(), "12*#,d*");
}

TEST(DialAddress, NeverPassesItsCapacity) {
  const tsg_dial_addr full = tsg_ascii_to_dial_addr(std::string(35, '7'));
  EXPECT_EQ(full.count, 30);
  tsg_dial_addr address = tsg_ascii_to_dial_addr("12");
  EXPECT_EQ(tsg_dial_addr_append(address, tsg_dial_addr_extract(full, 3, 99)), 27U);
  EXPECT_EQ(tsg_dial_addr_append(address, tsg_ascii_to_dial_addr("1")), 0U);
  EXPECT_EQ(tsg_dial_addr_extract(address, 40, 3).count, 0);
  EXPECT_EQ(tsg_dial_addr_compare(address, tsg_ascii_to_dial_addr("129")), -2);
  tsg_copy_dial_addr(address, full);
  EXPECT_EQ(address.count, 0);
}

}  // namespace
}  // namespace orv
