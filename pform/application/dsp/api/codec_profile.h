// Which codecs a channel may use, with their payload types and frame sizes.
#pragma once

#include <cstdint>

namespace orv {

enum dsp_codec_type : std::uint8_t {
  DSP_CODEC_G711_ALAW = 0x08,
  DSP_CODEC_G711_ULAW = 0x09,
  DSP_CODEC_G726_32K = 0x0C,
  DSP_CODEC_G729A = 0x44,
  DSP_CODEC_G723_63 = 0x51,
  DSP_CODEC_G722_64K = 0x60,
  DSP_CODEC_ILBC = 0xCB,
  DSP_CODEC_COMFORT_NOISE = 0xE0,
};

/// 1 for each codec that may be used. The DSP's restart indication updates them.
extern std::uint8_t G711Ulaw_v, G711Alaw_v, G723_1_v, G726_32K_v, G729AB_v, G728_v, SID_p,
    G722_64_v, iLBC_v;

/// Sends the channel's profile: the selected codec first if it is usable, then the other usable
/// ones. Also sets the period of telephone events and, for channel 0, the payload type and packet
/// time of its record. Returns what `dsp_send_msg` does.
int dsp_profile_define(int channel, int codec_type, int packet_ms, int event_payload_type);

/// The size of a packet's payload in bits.
int get_vifsize_from_ptime(int codec_type, int packet_ms);

/// Selects the codec of an RTP payload type for sending.
int dsp_encode_config(int channel, int payload_type, int packet_ms);

}  // namespace orv
