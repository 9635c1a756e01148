// Putting a downloaded image into its flash section, and recording it in the environment.
#include "pform/application/network/upgrade/image_writer.h"

#include "pform/application/network/upgrade/auto_upload.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/flash/nor_driver.h"
#include "pform/bsp/flash/section_map.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "port/task.h"

namespace orv {
namespace {

/// Lets the LCD task draw before the processor is busy with the flash again.
constexpr port::Ticks kScreenPause = 10;

struct Target {
  const char* type_name;
  const char* section;
  /// The image's settings are this with "_NAME", "_VER", "_SIZE" and "_DATE".
  const char* key;
  const char* description;
  UpgradeItem UpgradeParam::*item;
  bool records_size = true;
  /// The value of IMAGE_INDEX that starts it; 0 for an image that is no application.
  int bank = 0;
};

constexpr Target kBootLoader{"PSP", "PSBL", "BOOT", "PSP Bootloader", &UpgradeParam::boot, false};
constexpr Target kDsp{"DSP", "DSP", "DSP", "DSP image", &UpgradeParam::dsp};
constexpr Target kBanks[] = {
    {"IMAGE", "IMG1", "IMAGE1", "Application(IMAGE 1) image", &UpgradeParam::main, true, 1},
    {"IMAGE", "IMG2", "IMAGE2", "Application(IMAGE 2) image", &UpgradeParam::main, true, 2},
};

const Target& target_for(ImageType type) {
  if (type == ImageType::boot) return kBootLoader;
  if (type == ImageType::dsp) return kDsp;
  return kBanks[env_number("IMAGE_INDEX") == 1 ? 1 : 0];
}

bool erase(FlashSection section, UpgradeManner manner) {
  KPLCD_Upgrade(UpgradeStage::erasing, 0);
  report_upload_progress(manner, 50);
  XdbgPutS("Erase\n");
  if (FWBErase_upgrade(section.base, section.size) == 0) return false;
  report_upload_progress(manner, 60);
  KPLCD_Upgrade(UpgradeStage::erasing, 100);
  port::taskDelay(kScreenPause);
  return true;
}

bool program(port::Address base, base::Bytes code, UpgradeManner manner) {
  constexpr int kSteps = 10;
  XdbgPutS("Open\n");
  report_upload_progress(manner, 70);
  KPLCD_Upgrade(UpgradeStage::writing, 0);
  port::taskDelay(kScreenPause);

  XdbgPutS("Write\n");
  std::uint32_t done = 0;
  for (int step = 1; step <= kSteps; ++step) {
    const auto end = static_cast<std::uint32_t>(code.size() * step / kSteps);
    if (!flash_program(base + done, code.subspan(done, end - done))) return false;
    done = end;
    if (step == kSteps / 2) report_upload_progress(manner, 80);
    if (step == kSteps) report_upload_progress(manner, 90);
    KPLCD_Upgrade(UpgradeStage::writing, 100 * step / kSteps);
  }
  XdbgPutS("Close\n");
  return true;
}

bool reads_back(port::Address base, base::Bytes code) {
  if (flash_holds(base, code)) return true;
  XdbgPutS("[UPGRADE]WARNING: The flash does not hold what was written\n");
  return false;
}

bool record(const Target& target, const ImageFile& file, std::string_view path) {
  using Text = base::FixedText<15>;
  const auto store = [&target](const char* suffix, std::string_view value) {
    return sys_setenv(Text::format("%s_%s", target.key, suffix), value) == 0;
  };
  // An image that was asked for by hand is on no file list.
  const std::string_view listed = (upgrade_param.*target.item).file_name;
  return store("NAME", listed.empty() ? path : listed) &&
         store("VER", Text::format("%04d", file.version)) &&
         (!target.records_size || store("SIZE", Text::format("%u", file.header.code_length))) &&
         store("DATE", file.date) &&
         (target.bank == 0 || env_set_number("IMAGE_INDEX", target.bank) == 0);
}

}  // namespace

void report_upload_progress(UpgradeManner manner, int percent) {
  if (manner.auto_upload) UPLD_upgrading_status(percent);
}

void refuse_oversized_image() {
  XdbgPutS("Failed. Aborting image update(size big).\n");
  upgrade_param.failure = UpgradeFailure::image_broken;
}

int upgrade_image_write_flash(const ImageFile& file, std::string_view path, ImageType type,
                              UpgradeManner manner) {
  const std::optional<base::Bytes> code = check_image_file(file, type);
  if (!code) return 0;

  const FlashLock lock;
  const Target& target = target_for(type);
  XdbgPrintf("Image type : UPGRADE_TYPE_%s\n", target.type_name);
  if (target.bank != 0) XdbgPrintf("image index : %d\n", target.bank);

  XdbgPutS("Standby for image update.\n");
  const std::optional<FlashSection> section = FMMGetSectionInfo(target.section);
  // The boot loader's section may end inside a block, the rest of which is its too.
  if (!section || file.bytes.size() > FWBGetNextBlock(section->end() - 1) - section->base) {
    refuse_oversized_image();
    return 0;
  }
  XdbgPrintf("section_base=0x%x, section_size=0x%x\n", section->base, section->size);
  XdbgPrintf("write_size=0x%x\n", file.header.code_length);

  if (!erase(*section, manner) || !program(section->base, *code, manner) ||
      !reads_back(section->base, *code) || !record(target, file, path)) {
    return 0;
  }
  XdbgPrintf("%s upgrade done.\n", target.description);
  sys_defragenv();
  report_upload_progress(manner, 100);
  KPLCD_Upgrade(UpgradeStage::writing, 100);
  return 1;
}

}  // namespace orv
