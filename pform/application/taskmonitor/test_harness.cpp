// The developer's tests at the shell: the flash dump, the memory test and the message test.
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "pform/application/core/media_actions.h"
#include "pform/application/core/reboot.h"
#include "pform/application/core/router.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/taskmonitor/call_test.h"
#include "pform/application/ui/key_codes.h"
#include "pform/application/ui/lcd_task.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/flash/nor_driver.h"
#include "pform/bsp/flash/section_map.h"
#include "port/bus.h"
#include "port/console.h"
#include "port/ftp.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

using Text = std::optional<std::string_view>;

constexpr std::uint32_t kMegabyte = 0x10'0000;
constexpr std::size_t kDumpBlock = 4096;
constexpr int kAutotestPasses = 10;

enum DumpResult { kDumpEnded = 0, kDumpUsage = 1, kDumpCutShort = 5 };
enum MemoryResult { kMemoryGood = 0, kNoRoomForCopy = 1, kWriteFailed = 3, kVerifyFailed = 4 };
enum AutotestKind : int { kMemoryTest = 1, kCallTest = 2, kUpgradeTest = 3 };
enum MessageKind : int {
  kLcdText = 1,
  kAudioPaths = 3,
  kSetting = 4,
  kKey = 5,
  kTone = 6,
  kRing = 7
};

bool send_flash(port::SocketId data, std::uint32_t size) {
  std::array<std::uint8_t, kDumpBlock> block{};
  for (std::uint32_t offset = 0; offset < size; offset += kDumpBlock) {
    flash_read(kFlashBase + offset, block);
    for (std::size_t word = 0; word < kDumpBlock; word += 2)
      std::swap(block[word], block[word + 1]);
    if (port::send(data, block) != static_cast<int>(kDumpBlock)) return false;
    port::printf(".");
  }
  return true;
}

/// Stores the flash on an FTP server, with the bytes of each word swapped as a programmer wants.
int Fread(Text file, Text server, Text login, Text password, std::uint32_t megabytes) {
  // There is nothing beyond the flash to read.
  if (!file || !server || !login || !password || megabytes > kFlashSize / kMegabyte) {
    port::printf(
        "usage: Fread \"filename\", \"ServerAddr\", \"login ID\", \"login PW\", "
        "Flashsize(MByte)\n");
    return kDumpUsage;
  }
  port::printf("Reading flash into %s, this may take a while...\n", file->data());
  const auto address = base::Ipv4Address::parse(*server);
  port::FtpTransfer transfer;
  if (!address ||
      port::ftpXfer({*address, *login, *password, "", "STOR", *file}, transfer) != port::OK) {
    port::printf("Read failure.\n");
    return kDumpEnded;
  }
  if (!send_flash(transfer.data, megabytes * kMegabyte)) {
    port::printf("error writing ftp file\n");
    return kDumpCutShort;
  }
  port::console_write(port::ftpQuit(transfer) == port::OK ? "\nRead complete.\n"
                                                          : "Error in closing ftp connection.\n");
  return kDumpEnded;
}

/// A section of the flash, and what it held when the test began.
class SavedSection {
 public:
  explicit SavedSection(const char* name)
      : section_(FMMGetSectionInfo(name).value_or(FlashSection{})),
        copy_(new (std::nothrow) std::uint8_t[section_.size]) {
    port::printf(" - %s Section : 0x%x(size : 0x%x)\n", name, section_.base, section_.size);
    if (is_saved()) flash_read(section_.base, {copy_.get(), section_.size});
  }

  [[nodiscard]] bool is_saved() const { return copy_ != nullptr; }

  [[nodiscard]] MemoryResult rewrite(int passes) const {
    const base::Bytes content(copy_.get(), section_.size);
    for (int pass = 0; pass < passes; ++pass) {
      // An erase that fails may have emptied some blocks, so the content goes back all the same.
      const bool erased = FWBErase(section_.base, section_.size, false) != 0;
      if (erased) port::printf("\nErase OK... ");
      if (!flash_program(section_.base, content) || !erased) {
        port::printf("Write Error(count=%d)\n", pass);
        return kWriteFailed;
      }
      port::printf("Write OK... ");
      if (!flash_holds(section_.base, content)) {
        port::printf("Verify Error(count=%d)\n", pass);
        return kVerifyFailed;
      }
      port::printf("Verify OK... ");
    }
    return kMemoryGood;
  }

 private:
  FlashSection section_;
  std::unique_ptr<std::uint8_t[]> copy_;
};

int orv_memory_test(int passes) {
  // Held throughout: another task would read an erased section, or have its change undone.
  const FlashLock lock;
  port::printf("\n\n  <<<Memory Test>>>\n");
  const SavedSection env("ENV");
  const SavedSection ffs("FFS");
  if (!env.is_saved() || !ffs.is_saved()) {
    port::console_write(!env.is_saved() ? "Allocate env section error!\n"
                                        : "Allocate ffs section error!\n");
    return kNoRoomForCopy;
  }
  port::printf("\n1. ENV Section\n");
  if (const MemoryResult result = env.rewrite(passes)) return result;
  port::printf("\n2. FFS Section\n");
  return ffs.rewrite(passes);
}

int orv_autotest(AutotestKind kind, bool on, Text number, int test_mode, int setup_time,
                 int comm_time, int idle_time) {
  if (kind == kMemoryTest) {
    const int result = orv_memory_test(kAutotestPasses);
    if (result == kMemoryGood) port::printf("Memory Test Success...\n\n");
    if (result != kMemoryGood) port::printf("Memory Test Error(r=%d)...\n\n", result);
  } else if (kind == kCallTest) {
    if (on)
      return start_call_test(number.value_or(""), {test_mode, setup_time, comm_time, idle_time});
    orv_test_start(0);
  } else if (kind == kUpgradeTest) {
    cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_TIME_OFF);
    kp_fn_upgrade();
    port::taskDelay(port::ms_to_ticks(1000));
    reset_reason("Auto Call Test");
  }
  return 0;
}

void send_test_message(MessageKind kind) {
  switch (kind) {
    case kLcdText:
      cm_send_to_lcd_message(LCD_MSG_DATA, LCD_DATA_DGP_LCD_2CHAR, 0, "test");
      break;
    case kAudioPaths:
      cm_send_to_dsp_message(DSP_EVENT_MODE, DSP_EVENT_MODE_SPEAKER);
      cm_send_to_dsp_message(DSP_EVENT_MODE, DSP_EVENT_MODE_HANDSET);
      break;
    case kSetting:
      sys_setenv("IMAGE_INDEX", "1");
      break;
    case kKey:
      cm_send_to_uiu_message(UIU_EVENT_KEY_DOWN, UIU_KEY_DIGIT_5, 0);
      cm_send_to_uiu_message(UIU_EVENT_KEY_UP, UIU_KEY_DIGIT_5, 10);
      break;
    case kTone:
      cm_send_to_dsp_message(DSP_EVENT_TONE, 16, 255);
      break;
    case kRing:
      cm_send_to_dsp_message(DSP_EVENT_RING, 3, 0);
      break;
  }
}

void orv_msg_test(MessageKind kind, int count) {
  // A pass takes time even when it sends nothing, so interrupts go on through the longest run.
  constexpr std::uint32_t kInstructionsPerPass = 10'000;
  for (int sent = 0; sent < count; ++sent) {
    send_test_message(kind);
    port::run_instructions(kInstructionsPerPass);
  }
}

SHELL_ROUTINE(Fread);
SHELL_ROUTINE(orv_memory_test);
SHELL_ROUTINE(orv_autotest);
SHELL_ROUTINE(orv_msg_test);

}  // namespace
}  // namespace orv
