// The software upgrade over TFTP, as the rest of the telephone sees it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace orv {

enum class ImageType { boot = 0, application = 1, dsp = 9 };

enum class UpgradeFailure : std::uint8_t {
  none = 0,
  download_failed = 1,
  download_incomplete = 2,
  wrong_vendor = 3,
  type_mismatch = 4,
  image_broken = 5,
};

/// What the provisioning files say of one image, and how it fared in the present full upgrade.
struct UpgradeItem {
  base::FixedText<255> file_name;
  bool wanted = false;
  bool written = false;
};

struct UpgradeParam {
  base::FixedText<255> project_directory;
  base::FixedText<255> upgrade_directory;
  base::FixedText<255> vendor_name;
  base::FixedText<255> program_list;
  UpgradeItem main;
  UpgradeItem dsp;
  UpgradeItem boot;
  UpgradeItem string;  ///< Listed, but never loaded.
  /// Set while an upgrade runs, and from its end to the reboot. Keys, signalling and the display's
  /// clock hold back meanwhile. Anyone may read it, interrupts too.
  bool busy = false;
  UpgradeFailure failure = UpgradeFailure::none;  ///< Of the last image.
};

inline constinit UpgradeParam upgrade_param;

/// Adds the developer command "dl".
void sw_upgrade_init();

/// The full upgrade: fetches the provisioning files and then every image that they list. It runs in
/// the calling task, for a minute or so, and does not reboot. Returns 1 when an image was written,
/// and 0 when none was or another upgrade is busy.
int kp_upgrade_by_tftp(std::string_view server);

struct UpgradeManner {
  bool reboot = false;       ///< After a success.
  bool auto_upload = false;  ///< The auto-upload server's client is told of the progress.
};

/// Downloads and writes one image; the caller looks after the busy flag. Returns 1 when it was
/// written, unless it is to reboot then, and otherwise 0 with the reason in `upgrade_param`.
int upgrade_by_tftp(ImageType type, std::string_view server, std::string_view file,
                    UpgradeManner manner = {});

enum class UpgradeStage { start = 1, downloading = 2, erasing = 3, writing = 4, finished = 7 };

/// Asks the LCD task for the upgrade's progress screen. Never waits.
void KPLCD_Upgrade(UpgradeStage stage, int percent);

/// Reboots the telephone a second from now, from a task of its own. Returns 0 or -1.
int reset_task_init();

}  // namespace orv
