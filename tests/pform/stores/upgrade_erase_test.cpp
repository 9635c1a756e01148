// The upgrade's erase of an image bank, as its progress screen shows it.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "host/board/lcd.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/bsp/flash/nor_driver.h"
#include "pform/bsp/flash/section_map.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {
namespace {

using namespace orv;
using testing::ElementsAreArray;

class UpgradeErase : public FlashBench {
 protected:
  /// The second line of each erasing screen, each once.
  std::vector<std::string> screens;
  // Declared after the list that its callback fills, so it is made later and destroyed earlier. A
  // redraw is dropped only when it equals the last entry; a value that came back after another
  // would be listed again.
  host::Lcd display{host::LcdKind::character, [this](const host::LcdLines& lines) {
                      if (!lines[0].starts_with("[UPGRADE]ERASING")) return;
                      if (screens.empty() || screens.back() != lines[1])
                        screens.push_back(lines[1]);
                    }};
};

// The screen starts at 10%, and a raise shows only when another block follows. The highest value
// is 10 * (1 + (blocks - 1) / 3) in whole numbers: 3 blocks stay at 10%, 4 reach 20% and 27 reach
// 90%. 27 blocks of 64 KB are the whole of IMG2, 0x1B0000 bytes.
TEST_F(UpgradeErase, RaisesItsProgressByTenAfterEveryThirdBlock) {
  struct Case {
    std::uint32_t blocks;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {1, {"PROGRESS : 10%"}},
      {3, {"PROGRESS : 10%"}},
      {4, {"PROGRESS : 10%", "PROGRESS : 20%"}},
      {27,
       {"PROGRESS : 10%", "PROGRESS : 20%", "PROGRESS : 30%", "PROGRESS : 40%", "PROGRESS : 50%",
        "PROGRESS : 60%", "PROGRESS : 70%", "PROGRESS : 80%", "PROGRESS : 90%"}},
  };
  for (const auto& [blocks, shown] : cases) {
    SCOPED_TRACE(testing::Message() << blocks << " blocks");
    // The display task is started once in a program.
    in_a_new_program([&] {
      on_the_board([&] {
        mvxCreate();
        KPLCD_Driver_Init();
        KPLCD_HW_Init();
        lcdtask_create(SPY_OFF, "201");
        port::taskDelay(10);
        const port::Address bank = FMMGetSectionInfo("IMG2")->base;
        EXPECT_EQ(FWBErase_upgrade(bank, blocks * 0x1'0000), 1);
        // Leaves the display task time to draw the last screens before they are compared.
        port::taskDelay(100);
      });
      EXPECT_THAT(screens, ElementsAreArray(shown));
    });
  }
}

}  // namespace
}  // namespace tests
