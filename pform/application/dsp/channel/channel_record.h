// What the host remembers of a DSP voice channel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

/// Channel 0 carries calls, tones and rings; channel 1 beeps and key clicks.
inline constexpr std::size_t kVoiceChannelCount = 2;

enum class ChannelState : std::uint16_t { CLOSE = 0, IDLE = 1, DTMF = 2, VOICE = 3 };

enum class AudioDevice : std::uint8_t { speaker = 0, handset = 1, handset_listen = 2 };

/// Steps come unchecked from the server and the menus. One beyond its table takes the last row.
struct app_channel_rec {
  ChannelState state = ChannelState::CLOSE;
  AudioDevice audio_device = AudioDevice::speaker;
  std::uint32_t payload_type = 0;
  std::uint32_t packet_time = 0;   ///< milliseconds
  std::uint16_t ring_vol = 0;      ///< 0 to 7
  std::uint16_t hs_rx_vol = 0;     ///< 0 to 7
  std::uint16_t spk_rx_vol = 0;    ///< 0 to 15
  std::uint16_t ring_freq = 0;     ///< The ring sound, 0 to 15.
  std::uint16_t side_vol = 0;      ///< 0 to 7
  std::uint16_t key_vol = 0;       ///< 0 to 7
  std::uint16_t tx_vol = 0;        ///< 0 to 7
  std::uint16_t off_ring_vol = 0;  ///< 0 to 7
  std::uint16_t ring_type = 0;     ///< The cadence row of the current ring.
  std::uint32_t rfc2833_payload_type = 0;
};

}  // namespace orv
