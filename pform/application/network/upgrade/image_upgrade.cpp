// The upgrade of one image, from its download to the reboot.
#include <algorithm>
#include <memory>
#include <new>

#include "pform/application/core/reboot.h"
#include "pform/application/core/router.h"
#include "pform/application/network/upgrade/download.h"
#include "pform/application/network/upgrade/image_writer.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/signalling/wide_messages.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/bsp/env/environment.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr std::size_t kDownloadBufferSize = 1'769'491;
constexpr std::size_t kShortestFile = 1001;
constexpr std::uint32_t kReadsPerDot = 80;
constexpr std::uint32_t kReadsPerUploadReport = 750;
/// A download that ends before its display shows this is taken to be cut short.
constexpr int kCompleteEnoughPercent = 80;

/// One run of the upgrade. The whole file is in RAM before anything is erased.
class ImageUpgrade {
 public:
  ImageUpgrade(std::string_view server, std::string_view path, UpgradeManner manner)
      : server_(server), path_(path), manner_(manner) {}

  bool run(ImageType type) {
    const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow)
                                                     std::uint8_t[kDownloadBufferSize]);
    if (!buffer) {
      XdbgPutS("Allocate memory error!\n");
      return false;
    }
    const std::optional<base::Bytes> file = fetch({buffer.get(), kDownloadBufferSize});
    if (!file) return false;

    XdbgPutS("[UPGRADE]Download Success!\n");
    report_upload_progress(manner_, 40);
    if (upgrade_image_write_flash(read_image_file(*file), path_, type, manner_) != 0) return true;
    XdbgPutS("[UPGRADE]Fail to write image\n");
    return false;
  }

  /// Whether the setting UPGRADE was moved to "PROGRESS".
  [[nodiscard]] bool has_begun() const { return reads_per_tenth_ != 0; }

 private:
  std::optional<base::Bytes> fetch(base::MutableBytes buffer) {
    Download download(buffer);
    if (!download.start(server_, path_)) {
      XdbgPutS("[UPGRADE]WARNING: Download fail\n");
      upgrade_param.failure = UpgradeFailure::download_failed;
      return std::nullopt;
    }
    for (std::uint32_t read = 0; download.read_more(); ++read) {
      show_progress(read);
      if (read == 0 && !begin(read_image_file(download.bytes()))) return std::nullopt;
    }
    XdbgPutS("\n");
    if (!is_whole(download)) return std::nullopt;
    return download.bytes();
  }

  bool begin(const ImageFile& front) {
    if (!front.has_vendor_tag) {
      XdbgPutS("[UPGRADE]Wrong vendor image... Cancel download!\n");
      upgrade_param.failure = UpgradeFailure::wrong_vendor;
      return false;
    }
    const auto reads = front.header.code_length / port::TftpTransfer::kBlockSize;
    reads_per_tenth_ = std::max<std::uint32_t>(static_cast<std::uint32_t>(reads / 10), 1);
    sys_setenv("UPGRADE", "PROGRESS");
    sys_setenv("IPA_SVR", server_);
    return true;
  }

  void show_progress(std::uint32_t read) {
    if (read % kReadsPerDot == 0) XdbgPutS(".");
    if (read % kReadsPerUploadReport == 0) {
      report_upload_progress(manner_, static_cast<int>(10 * (read / kReadsPerUploadReport)));
    }
    if (read == 0) {
      KPLCD_Upgrade(UpgradeStage::downloading, 0);
    } else if (read % reads_per_tenth_ == 0 && percent_ < 100) {
      percent_ += 10;
      KPLCD_Upgrade(UpgradeStage::downloading, percent_);
    }
  }

  [[nodiscard]] bool is_whole(const Download& download) const {
    if (download.overflowed()) {
      refuse_oversized_image();
      return false;
    }
    if (percent_ < kCompleteEnoughPercent) {
      upgrade_param.failure = UpgradeFailure::download_incomplete;
      return false;
    }
    if (download.failed()) return false;
    if (download.bytes().size() >= kShortestFile) return true;
    XdbgPutS("[UPGRADE]WARNING: Wrong image length(too short).\n");
    return false;
  }

  std::string_view server_;
  std::string_view path_;
  UpgradeManner manner_;
  std::uint32_t reads_per_tenth_ = 0;
  int percent_ = 0;
};

[[noreturn]] void reboot_into_new_image() {
  if (env_equals("NETWORK_MODE", "DHCP")) XdbgPutS("[UPGRADE]DHCPC Shutdown!!!\n");
  XdbgPutS("[UPGRADE]Reboot... for Restart!\n");
  port::taskDelay(port::ms_to_ticks(2000));
  reset_reason("Upgrade");
}

}  // namespace

int upgrade_by_tftp(ImageType type, std::string_view server, std::string_view file,
                    UpgradeManner manner) {
  upgrade_param.failure = UpgradeFailure::none;
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_TIME_OFF);
  XdbgPutS("[UPGRADE]Start Upgrade(TFTP)...\n");

  ImageUpgrade upgrade(server, file, manner);
  const bool written = upgrade.run(type);
  if (upgrade.has_begun()) sys_setenv("UPGRADE", written ? "SUCCESS" : "FAIL");
  if (written) KPLCD_Upgrade(UpgradeStage::finished, 0);
  if (written && manner.reboot) reboot_into_new_image();

  if (written || upgrade_param.failure == UpgradeFailure::wrong_vendor) {
    kp_fn_wide_upgrade_lock(false);
  }
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_TIME_ON);
  return written ? 1 : 0;
}

}  // namespace orv
