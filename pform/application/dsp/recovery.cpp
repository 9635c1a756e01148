// The task "DSP_RESET", which reloads the DSP and puts the channels and the call back.
#include "pform/application/dsp/recovery.h"

#include <array>
#include <string_view>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/core/reboot.h"
#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/loader/boot.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/signalling/kp_mcb.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr std::string_view kTaskName = "DSP_RESET";
constexpr std::string_view kDspReader = "tMVX_DSPR";

// The task monitor stops first and goes on last, or it would find the others suspended.
constexpr std::array kSuspendOrder{"tMVX_TM", "tMVX_MAIN", "tMVX_RTPT", "tRTPRX0",
                                   "rtcp0",   "tMVX_TONE", "tMVX_DSPR"};
constexpr std::array kResumeOrder{"tRTPRX0",   "rtcp0",     "tMVX_RTPT",
                                  "tMVX_TONE", "tMVX_MAIN", "tMVX_TM"};

constexpr int kReloadTries = 10;
/// Time for the reader to answer the DSP's restart and ready indications.
constexpr port::Ticks kStartUpTicks = 500;
constexpr port::Ticks kSettleTicks = 10;
constexpr unsigned kHighestCount = 10000;

unsigned restart_cnt = 0;

void sleep_dsp_tasks() {
  for (const char* name : kSuspendOrder) port::taskSuspend(port::taskNameToId(name));
}

void reset_dsp() {
  for (int tries = 0; tries < kReloadTries; ++tries) {
    hwu_dsp_init();
    if (dsp_download(0, 0) == 1) return;
  }
  app_hw_reset();
}

void restore_channels(bool speaker) {
  for (const int channel : {0, 1}) app_close_channel(channel);
  for (const int channel : {0, 1}) app_open_channel(channel, kp_mcb.codec_class, kp_mcb.frame_size);
  if (main_mcb.mcb_rtp_run) {
    app_voice_mode(0, speaker);
    restore_mute();
    port::taskDelay(kSettleTicks);
    return;
  }
  g_tx_coding_type = 0;
  g_ptime = 0;
  g_headset_mode = false;
  port::taskDelay(kSettleTicks);
  app_phone_control(0, speaker ? AUDIO_PATH_SPEAKER : AUDIO_PATH_HANDSET, false);
}

void wakeup_dsp_tasks(bool speaker, bool media_was_running) {
  port::taskResume(port::taskNameToId(kDspReader));
  port::taskDelay(kStartUpTicks);

  // The signalling tasks have gone on all the while, and may have begun a call.
  if (main_mcb.mcb_rtp_run && !media_was_running) speaker = call_begins_on_speaker();
  restore_channels(speaker);

  // What the peer said meanwhile would only be heard late.
  rtp_discard_received();
  for (const char* name : kResumeOrder) port::taskResume(port::taskNameToId(name));
}

void dsp_reset(std::uintptr_t media_running) {
  const bool speaker = app_get_dsp_mode(0) == AudioDevice::speaker;
  {
    const port::SemLock commands(dsp_command_lock());
    sleep_dsp_tasks();
    reset_dsp();
    for (const int channel : {0, 1}) app_set_dsp_status(channel, ChannelState::CLOSE);
  }
  wakeup_dsp_tasks(speaker, media_running != 0);
  restart_cnt = restart_cnt < kHighestCount ? restart_cnt + 1 : 0;
}

void dsp_count() {
  port::printf("######### DSP RESTART COUNT = %d\n", restart_cnt);
}

}  // namespace

int dsp_restart(bool media_running) {
  const port::PreemptionLock only_one;
  if (port::taskNameToId(kTaskName) != port::TaskId::none) return -1;
  if (port::taskSpawn(kTaskName, 1, 8000, dsp_reset, media_running) != port::TaskId::none) return 0;
  port::printf("[TASKMSG]DSP_RESTART: Can not create dsp reset task.\n");
  return -1;
}

SHELL_ROUTINE(dsp_restart);
SHELL_ROUTINE(dsp_count);

}  // namespace orv
