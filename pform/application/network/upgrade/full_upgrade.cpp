// The full upgrade: the provisioning files, each image that they list, and the screens between.
#include <algorithm>

#include "pform/application/network/upgrade/provisioning.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/network/upgrade/upgrade_claim.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/board_facts.h"
#include "pform/bsp/env/environment.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

/// Longer than any path that a download takes, so one that is cut here is still refused there.
using Path = base::FixedText<255>;
using Line = base::FixedText<40>;

struct Step {
  ImageType type;
  UpgradeItem UpgradeParam::*item;
  const char* word;
  /// What the character LCD calls it.
  const char* short_screen_word;
};

constexpr Step kDsp{ImageType::dsp, &UpgradeParam::dsp, "DSP", "DSP"};
constexpr Step kBoot{ImageType::boot, &UpgradeParam::boot, "BOOT", "BOOT"};
constexpr Step kMain{ImageType::application, &UpgradeParam::main, "MAIN", "MAINAPP"};
constexpr Step kUpgradeOrder[] = {kDsp, kBoot, kMain};
constexpr Step kSummaryOrder[] = {kMain, kDsp, kBoot};

void show_for(int seconds, std::string_view first, std::string_view second) {
  // Progress screens that still wait for the LCD task would be drawn over this one.
  constexpr int kProgressDrawnMs = 50;
  port::taskDelay(port::ms_to_ticks(kProgressDrawnMs));
  full_display_lcd(first, second);
  port::taskDelay(port::ms_to_ticks(1000 * seconds));
}

const char* fail_reason_text(UpgradeFailure reason) {
  switch (reason) {
    case UpgradeFailure::download_incomplete:
      return "NOT ENOUGH IMAGE SIZE";
    case UpgradeFailure::wrong_vendor:
      return "WRONG VENDER NAME";
    case UpgradeFailure::type_mismatch:
      return "MISMATCH CODE ID";
    case UpgradeFailure::image_broken:
      return "DOWNLOAD IMAGE BROKEN";
    default:
      return "";
  }
}

void display_fail_reason(std::string_view title, UpgradeFailure reason) {
  show_for(5, title, fail_reason_text(reason));
}

void show_outcome(const Step& step, bool written) {
  const bool wide = sysLCD_Type_Get() == LCD_TYPE_KOR;
  const Line title =
      wide ? Line::format("%s IMAGE UPGRADE %s", step.word, written ? "FINISH" : "FAIL")
           : Line::format("%s-%s", written ? "COMPLETE" : "FAIL", step.short_screen_word);
  if (written) {
    show_for(3, title, wide ? "AFTER 3 SEC, PROCESS NEXT STEP" : "AFTER 3 SEC, NEXT STEP");
  } else {
    display_fail_reason(title, upgrade_param.failure);
  }
}

/// The title, and behind it the images that were wanted and that `chosen` picks.
Line listing(const char* title, bool (*chosen)(const UpgradeItem&)) {
  Line line = title;
  for (const Step& step : kSummaryOrder) {
    const UpgradeItem& item = upgrade_param.*step.item;
    if (item.wanted && chosen(item)) line.append(Line::format("%s ", step.word));
  }
  return line;
}

void show_summary() {
  show_for(2, "UPGRADE FINISH", listing("TRY IMAGE :", [](const UpgradeItem&) { return true; }));
  show_for(5, listing("SUCCESS : ", [](const UpgradeItem& item) { return item.written; }),
           listing("FAIL : ", [](const UpgradeItem& item) { return !item.written; }));
}

Path in_upgrade_directory(const char* name) {
  return Path::format("%s/%s/%s", upgrade_param.project_directory.c_str(),
                      upgrade_param.upgrade_directory.c_str(), name);
}

bool fetch_file_list(std::string_view server) {
  using enum ProvisioningFile;
  if (config_download(server, "loadrun.ini", load_file) == ConfigResult::bad_parameter)
    return false;

  const Path path = Path::format("%s/orvpath.ini", upgrade_param.project_directory.c_str());
  if (config_download(server, path, path_file) != ConfigResult::fetched) {
    upgrade_param.project_directory = env_text("PROJECT_DIR");
    upgrade_param.upgrade_directory = env_text("UPGRADE_DIR");
  }
  return config_download(server, in_upgrade_directory("orvfile.ini"), file_list) ==
         ConfigResult::fetched;
}

void upgrade_listed_images(const EnvValue& server) {
  for (const Step& step : kUpgradeOrder) {
    UpgradeItem& item = upgrade_param.*step.item;
    if (!item.wanted) continue;
    const Path path = in_upgrade_directory(item.file_name.c_str());
    item.written = upgrade_by_tftp(step.type, server, path) != 0;
    show_outcome(step, item.written);
    if (step.type == ImageType::application) {
      XdbgPrintf("Main Upgrading Server : %s\n", server.c_str());
      XdbgPrintf("Image Name : %s\n", path.c_str());
    }
  }
}

}  // namespace

int kp_upgrade_by_tftp(std::string_view server) {
  const UpgradeClaim claim;
  if (!claim.granted()) return 0;
  if (!server.empty()) sys_setenv("IPA_SVR", server);
  for (const Step& step : kUpgradeOrder) (upgrade_param.*step.item).written = false;

  if (fetch_file_list(server)) {
    upgrade_listed_images(server);
    show_summary();
  } else {
    show_for(5, "UPGRADE FAIL", "PLEASE CHECK SERVER ADDR");
  }
  KPLCD_Clear(LCD_SCREEN);

  const auto was_written = [](const Step& step) { return (upgrade_param.*step.item).written; };
  return std::ranges::any_of(kUpgradeOrder, was_written) ? 1 : 0;
}

SHELL_ROUTINE(kp_upgrade_by_tftp);

}  // namespace orv
