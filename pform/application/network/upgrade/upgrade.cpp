// The upgrade's small services: its progress screen, the delayed reboot and the command "dl".
#include "pform/application/network/upgrade/upgrade.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "pform/application/core/commands/values.h"
#include "pform/application/core/reboot.h"
#include "pform/application/core/router.h"
#include "pform/application/network/upgrade/upgrade_claim.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr int kResetTaskPriority = 24;
constexpr std::size_t kResetTaskStack = 8000;

void reset_task() {
  port::taskDelay(port::ms_to_ticks(1000));
  reset_reason("SNMP Reset");
}

int sw_upgrade_dbg_usage() {
  XdbgPutS(
      "Software upgrade commands:\n"
      "  dl tftp <Image Type(0=PSP,1=APP,9=DSP)> <TFTP server ip> <Filename>\n"
      "  or\n"
      "  dl ftp <Image Type(0=PSP,1=APP,9=DSP)> <FTP server ip> <Filename> <User ID> "
      "<User Password>\n");
  return 0;
}

std::optional<ImageType> image_type_numbered(std::string_view word) {
  for (const ImageType type : {ImageType::boot, ImageType::application, ImageType::dsp}) {
    if (base::parse_number<int>(word) == static_cast<int>(type)) return type;
  }
  return std::nullopt;
}

int sw_upgrade_dbg_cmd(dbg_args argv) {
  if (argv.size() < 5 || argv[1] != "tftp") return sw_upgrade_dbg_usage();
  const std::optional<ImageType> type = image_type_numbered(argv[2]);
  const std::string_view server = argv[3];
  const std::string_view file = argv[4];
  if (!type || check_ip_valid(server) == 0 || file.size() < 2) return sw_upgrade_dbg_usage();

  const UpgradeClaim claim;
  if (claim.granted()) upgrade_by_tftp(*type, server, file, {.reboot = true});
  return 0;
}

}  // namespace

void sw_upgrade_init() {
  static bool added = false;
  if (std::exchange(added, true)) return;
  kv_add_cmd("dl", sw_upgrade_dbg_cmd, "Upgrade Software(PSP,DSP,Application)");
}

void KPLCD_Upgrade(UpgradeStage stage, int percent) {
  cm_send_to_lcd_message(LCD_UPGRADE, static_cast<std::uint8_t>(stage),
                         static_cast<std::uint8_t>(std::clamp(percent, 0, 100)));
}

int reset_task_init() {
  const port::TaskId task =
      port::taskSpawn("reset_task", kResetTaskPriority, kResetTaskStack, reset_task);
  if (task != port::TaskId::none) return 0;
  port::printf("[TASKMSG]SNMP: Can not create reboot task.\n");
  return -1;
}

SHELL_ROUTINE(KPLCD_Upgrade);
SHELL_ROUTINE(reset_task_init);

}  // namespace orv
