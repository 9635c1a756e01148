// The states of the two DSP voice channels. Any task may call; nothing here is locked.
#pragma once

#include <cstdint>

#include "pform/application/dsp/channel/channel_record.h"

namespace orv {

/// The payload type of RFC 2833 telephone events.
inline constexpr std::uint8_t kTelephoneEventPayloadType = 101;

/// The record in `main_mcb`. A number that is no channel gives the last channel's.
app_channel_rec& channel_record(int channel);

// Each change returns 1, or 0 and sends nothing when the channel's state does not allow it.

/// From CLOSE to IDLE. Selectors: 1 G.723.1, 2 G.729A, 3 G.711 mu-law (as is any unknown one),
/// 4 G.711 A-law, 5 G.726, 6 G.722, 7 iLBC.
int app_open_channel(int channel, int codec_selector, int packet_time);
/// From IDLE or VOICE.
int app_dtmf_mode(int channel);
/// From IDLE or DTMF, on the speaker or the handset.
int app_voice_mode(int channel, bool speaker);
/// From DTMF or VOICE.
int app_idle_mode(int channel);
/// From any open state.
int app_close_channel(int channel);

/// The name of the channel's state.
const char* app_get_dsp_status(int channel);
/// Records a state without telling the DSP.
void app_set_dsp_status(int channel, ChannelState state);
AudioDevice app_get_dsp_mode(int channel);
/// Prints the channel's state.
void app_get_dsp_string(int channel);

}  // namespace orv
