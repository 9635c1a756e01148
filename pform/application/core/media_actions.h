// The call server's orders about sound, media and lamps, carried out in the caller's task.
#pragma once

#include <cstdint>

#include "base/address.h"
#include "base/bytes.h"

namespace orv {

enum DspMode : std::uint8_t {
  DSP_EVENT_MODE_SPEAKER = 0,
  DSP_EVENT_MODE_HANDSET = 1,
  DSP_EVENT_MODE_MUTE_ON = 2,
  DSP_EVENT_MODE_MUTE_OFF = 3,
  DSP_EVENT_MODE_HEADSET_ON = 4,
  DSP_EVENT_MODE_HEADSET_OFF = 5,
  DSP_EVENT_MODE_MUTE_RELEASE = 6,
  DSP_EVENT_MODE_SPEAKER_MIC_OFF = 7,
};

enum DspVolume : std::uint8_t {
  DSP_VOLUME_RING = 0,
  DSP_VOLUME_HANDSET = 1,
  DSP_VOLUME_SPEAKER = 2,
  DSP_VOLUME_RING_SOUND = 3,
  DSP_VOLUME_SIDETONE = 4,
  DSP_VOLUME_TRANSMIT = 6,
  DSP_VOLUME_OFFHOOK_RING = 13,
};

/// `mode` is a `DspMode`. For the speaker and the handset, a `value` other than 0 only sets the
/// path up again and leaves the selection alone.
void dsp_action_api(std::uint8_t mode, std::uint8_t value);
/// 0 is off, 16 to 31 are the call-progress tones. A count of 0 or 255 plays until then.
void dsp_tone_action_api(std::uint8_t tone, std::uint8_t count);
/// 0 is off, 1 to 16 are the ring cadences.
void dsp_ringtone_action_api(std::uint8_t pattern, std::uint8_t count);
void dsp_beeptone_action_api(std::uint8_t repeats);
/// `kind` is a `DspVolume`.
void dsp_volume_action_api(std::uint8_t kind, std::uint8_t level);
/// Has the DSP reloaded, after a write to it has failed. Returns 1.
int dsp_error_action_api();

/// True while a second ring sounds, on channel 1, beside a call.
extern bool multi_ring_on;

/// Starts the voice session, or restarts one that runs to another end or with other keys. A remote
/// address of all ones means that there is no other party, and nothing is done. When
/// SRTP is on and its sessions cannot be created, no session starts.
void rtp_start_action_api(std::uint8_t coding_type, std::uint8_t packet_time, base::Endpoint local,
                          base::Endpoint remote);
void rtp_stop_action_api();

/// Whether a call that starts now is hands-free: the handset is down and there is no headset.
bool call_begins_on_speaker();
/// A channel that has just been opened has its microphone on; this turns it off if it is muted.
void restore_mute();

/// What the running session was started with.
extern std::uint8_t g_tx_coding_type;
extern std::uint8_t g_ptime;
extern bool g_headset_mode;

/// Set to 1 by every 50th stop of a session.
void rtp_set_media_signal(std::uint32_t value);
std::uint32_t rtp_get_media_signal();

/// Algorithm 1 has the 32-bit authentication tag; every other has the 80-bit one.
void set_srtp_algorithm(std::uint8_t suite, std::uint8_t algorithm);
/// Unwraps the server's two 30-byte blocks into `kp_mcb`: the key to send with, and the peer's.
void set_kp_srtp_key(base::Bytes block_a, base::Bytes block_b);

/// Rate 0 is off, 1 to 6 flicker, 7 is on.
void led_action_api(std::uint32_t index, std::uint8_t colour, std::uint8_t rate);

}  // namespace orv
