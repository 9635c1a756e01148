// Starting the voice DSP: reset, image conversion, download and the boot handshake.
#include "pform/application/dsp/loader/boot.h"

#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/loader/converter.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/application/dsp/loader/host_port.h"
#include "pform/application/dsp/loader/sections.h"
#include "pform/bsp/image_retrieval.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr int kDspType = 15;
constexpr std::uint32_t kResetPasses = 4000;
/// What an upgrade writes in front of the image.
constexpr std::size_t kUpgradeHeaderSize = 36;
/// The DSP runs its park loop from the memory below this address.
constexpr dsp_address kProgramMemoryEnd = 0x4000;

// The words of the boot handshake.
constexpr dsp_address kHpiAddressHigh = 0x10FF2;
constexpr dsp_address kHpiAddressLow = 0x10FF4;
constexpr dsp_address kHpiOptions = 0x10FF6;
constexpr dsp_address kHpiVersion = 0x10FF8;
constexpr dsp_address kClockMultiplier = 0x10FFC;
constexpr dsp_address kBootStatus = 0x10FFE;

constexpr std::uint16_t kMultiplier = 5;
constexpr std::uint16_t kStatusBusy = 0;
constexpr std::uint16_t kStatusConfigured = 5;
constexpr std::uint16_t kKnownVersion = 0x0100;

constexpr int kBootAttempts = 100;
constexpr int kStatusReads = 10000;

int dsp_type = 0;
/// Every reload reads the list, and the list points into the buffer.
hwu_image_buf dsp_image;
dspld_images dspld_image_list;
const dspld_images* const dsp_image_list_ptr = &dspld_image_list;

bool hwu_get_dsp_image() {
  const RetrievalMethod method = hwu_get_retrieval_method();
  return hwu_retrieve_image(method.source, dsp_image, method.name);
}

int dspld_init_images() {
  const base::Bytes kv_dsp_code_ptr =
      base::ByteReader(dsp_image.bytes).skip(kUpgradeHeaderSize).rest();
  return dspld_convert_images(dspld_image_list, kv_dsp_code_ptr);
}

void download_section(const DspSection& section) {
  const bool in_program_memory = section.address < kProgramMemoryEnd;
  if (in_program_memory) dimhw_HALT_DSP();
  dimhw_copy_mic2dsp(static_cast<dsp_address>(section.address), section.download, BYTE_MODE);
  if (in_program_memory) dimhw_RUN_DSP();
}

void dsp_core_dl(const dspld_images& list) {
  for (const dspld_image_desc& image : list.items()) {
    if ((image.core.format & DSPLD_RAW) != 0) continue;
    base::ByteReader in(image.core.data);
    while (const auto section = dspi_next_section(in, image.core.format)) {
      download_section(*section);
    }
  }
}

bool load_and_start() {
  dimhw_init_dsp();
  dimhw_HALT_DSP();
  dsp_core_dl(*dsp_image_list_ptr);
  dsp_write_word(kClockMultiplier, kMultiplier);
  dsp_write_word(kBootStatus, kStatusBusy);
  dimhw_HALT_DSP();
  hwu_dsp_loop(0);
  dimhw_RUN_DSP();
  for (int read = 0; read < kStatusReads; ++read) {
    if (dsp_read_word(kBootStatus) == kStatusConfigured) return true;
  }
  return false;
}

bool set_up_fifos() {
  const std::uint32_t high = dsp_read_word(kHpiAddressHigh);
  const std::uint32_t hpi_sa_word = high << 16U | dsp_read_word(kHpiAddressLow);
  if (dsp_read_word(kHpiOptions) != 0 || dsp_read_word(kHpiVersion) != kKnownVersion ||
      dsp_hpi_mgr_init(hpi_sa_word) == 0) {
    return false;
  }
  dsp_hpi_clear_fifos();
  dsp_write_word(kBootStatus, kStatusBusy);
  return true;
}

void dsp_ready() {
  hwu_dsp_init();
  dsp_convert_and_download(SPY_MINOR);
}

}  // namespace

void hwu_dsp_init() {
  dsp_type = kDspType;
  dimhw_reset_dsp(true);
  port::spin(kResetPasses);
  dimhw_reset_dsp(false);
  port::spin(kResetPasses);
}

int hwu_query_dsp_type() {
  return dsp_type;
}

int dsp_init(std::uint32_t spy_level) {
  kv_spy_table_add_entry("DSPLD", spy_level);
  app_set_dsp_status(0, ChannelState::CLOSE);
  app_set_dsp_status(1, ChannelState::CLOSE);
  dspld_image_list = {};
  return hwu_get_dsp_image() ? dspld_init_images() : 0;
}

int dsp_download(int /*ignored*/, int start_task) {
  for (int attempt = 0; attempt < kBootAttempts; ++attempt) {
    if (!load_and_start()) continue;
    if (!set_up_fifos()) return 0;
    if (start_task != 0) dspMessageTaskCreate();
    return 1;
  }
  return 0;
}

bool dsp_convert_and_download(std::uint32_t spy_level) {
  port::console_write(dsp_init(spy_level) != 0
                          ? "[BOOTMSG] DSP: Success to convert dsp Image.\n"
                          : "[BOOTMSG] DSP: Failed to convert dsp Image !!!\n");
  const bool running = dsp_download(0, 1) != 0;
  port::console_write(running ? "[BOOTMSG] DSP: Success to download dsp Image.\n"
                              : "[BOOTMSG] DSP: Fail to download dsp Image !!!\n");
  return running;
}

SHELL_ROUTINE(dsp_ready);
// The shell cannot type a list or a descriptor: these take the level, and an index before it.
SHELL_ROUTINE_AS(dspi_display_images,
                 [](int level) { dspi_display_images(dspld_image_list, level); });
SHELL_ROUTINE_AS(dspi_display_image, [](std::size_t index, int level) {
  const auto images = dspld_image_list.items();
  if (index < images.size()) dspi_display_image(images[index], level);
});

}  // namespace orv
