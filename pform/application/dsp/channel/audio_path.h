// Handset, speaker and common listen, and their volumes. Any task may call; nothing here is locked.
//
// On a closed channel a choice is only stored; the next path set-up applies it.
#pragma once

#include <cstdint>

namespace orv {

enum AudioPath : std::uint16_t { AUDIO_PATH_SPEAKER = 0x2000, AUDIO_PATH_HANDSET = 0x8000 };

/// Sets up a whole path. With `listen` the handset's microphone is heard on the speaker as well.
void app_phone_control(int channel, AudioPath path, bool listen);
void app_handset_reconfig(int channel);
void app_speaker_reconfig(int channel);
void app_speaker_listen(int channel);

/// Applies the path's volume steps again, and nothing else.
void app_phone_control2(int channel, AudioPath path);

/// Switches the speaker path's microphone.
void app_mic_reconfig(int channel, bool on);

/// Stores and applies a receive step.
void dsp_volume_control(int channel, AudioPath path, int level);
void dsp_volume_headset_ring_control(int channel, int level);
/// A step above 7 is ignored.
void ring_volume_control(int channel, unsigned step);
void offhook_ring_volume_control(int channel, unsigned step);

/// Choose the handset's transmit gains for the next set-up: those for an IP telephone (`device` is
/// 1; `flag` is not 0) or those for the PSTN. Both return 1.
int set_opp_device(int device);
int set_opp_device_KP(int flag);

}  // namespace orv
