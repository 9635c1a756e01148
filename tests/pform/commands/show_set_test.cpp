// The developer commands "show" and "set" against the stores, where a test can put what the
// shell cannot.
#include "pform/application/core/commands/show_set.h"

#include <array>
#include <string_view>

#include "pform/bsp/config_record.h"
#include "tests/pform/stores/files_bench.h"

namespace tests {
namespace {

using namespace orv;
using testing::HasSubstr;

using ShowAndSetInProcess = Files;

// A trace level that the record cannot hold, as a damaged or older record may, is listed as the
// level of minor events, and the record is stored with that level.
TEST_F(ShowAndSetInProcess, AnUnknownTraceLevelIsListedAndStoredAsMinor) {
  mounted([&] {
    EXPECT_EQ(appConfigRestore(), 1);
    gw_config_record.spy_level = 5;
    EXPECT_EQ(appConfigStore(), 1);
    constexpr std::array<std::string_view, 2> kWords = {"show", "sys"};
    gw_config_record.spy_level = 6;
    printed.clear();
    show_cmd_proc(kWords);
    EXPECT_THAT(printed, HasSubstr("show sys    spylevel            :  "
                                   "6-Level to turn off Spy Information\nshow sys    tos_enable "));

    gw_config_record.spy_level = 7;
    printed.clear();
    show_cmd_proc(kWords);
    EXPECT_THAT(printed, HasSubstr("show sys    spylevel            :  "
                                   "3-level to turn off spy information\nshow sys    tos_enable "));
    EXPECT_EQ(gw_config_record.spy_level, 3);
    gw_config_record = {};
    EXPECT_EQ(appConfigRestore(), 1);
    EXPECT_EQ(gw_config_record.spy_level, 3);
  });
}

}  // namespace
}  // namespace tests
