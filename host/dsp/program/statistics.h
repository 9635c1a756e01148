// What a channel counts, and the answers that report it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/dsp/program/words.h"
#include "host/dsp/sound/sound.h"

namespace host::dsp {

/// The average of a signal.
class LevelMeter {
 public:
  void add(const Frame& frame);
  /// In tenths of a dBm0; silence is -900.
  [[nodiscard]] int power() const;
  [[nodiscard]] int mean() const;

 private:
  std::int64_t count_ = 0;
  std::int64_t sum_ = 0;
  std::int64_t squares_ = 0;
};

/// Loss and jitter of the received stream, as RFC 3550 defines them.
class Reception {
 public:
  /// Every packet counts for the sequence. Returns true when it begins another stream.
  bool note_packet(std::uint32_t ssrc, std::uint16_t sequence);
  /// Only voice counts for the timing: the timestamps of telephone events stand still.
  void note_timing(std::uint32_t timestamp, Position arrival);

  [[nodiscard]] std::uint32_t lost() const;
  /// In samples.
  [[nodiscard]] std::uint32_t jitter() const { return static_cast<std::uint32_t>(jitter_); }
  [[nodiscard]] std::uint32_t ssrc() const { return ssrc_.value_or(0); }
  /// With the number of wraps above it.
  [[nodiscard]] std::uint32_t highest_sequence() const { return highest_; }
  [[nodiscard]] std::uint32_t discontinuities() const { return discontinuities_; }
  /// Between two voice packets, in milliseconds.
  [[nodiscard]] std::uint32_t shortest_gap() const { return shortest_gap_.value_or(0); }
  [[nodiscard]] std::uint32_t longest_gap() const { return longest_gap_; }

 private:
  struct Arrival {
    std::uint32_t timestamp;
    Position position;
  };

  std::optional<std::uint32_t> ssrc_;
  std::uint32_t highest_ = 0;
  std::int64_t missing_ = 0;
  std::uint32_t discontinuities_ = 0;
  std::optional<Arrival> previous_;
  double jitter_ = 0;
  std::optional<std::uint32_t> shortest_gap_;
  std::uint32_t longest_gap_ = 0;
};

enum class PacketKind : std::uint8_t { voice = 0, silence = 1, event = 2 };

struct Statistics {
  // Sending. Octets are those of payloads.
  std::uint32_t tx_packets = 0;
  std::uint32_t tx_octets = 0;
  std::uint32_t tx_overflows = 0;
  std::uint32_t tx_timestamp = 0;
  std::uint32_t tx_sequence = 0;  ///< With the number of wraps above it.
  LevelMeter tx_level;

  // Receiving
  Reception reception;
  std::uint32_t rx_packets = 0;
  std::uint32_t rx_voice_packets = 0;
  std::uint32_t rx_silence_packets = 0;
  std::uint32_t rx_event_packets = 0;
  std::uint32_t rx_octets = 0;
  std::uint32_t rx_bad_headers = 0;
  std::uint32_t rx_bad_payload_types = 0;
  std::uint32_t rx_unwanted = 0;  ///< Packets that came outside the voice state.
  std::uint32_t rx_timestamp = 0;
  PacketKind rx_kind = PacketKind::voice;
  LevelMeter rx_level;
  std::uint32_t frames = 0;
  std::uint32_t concealed_frames = 0;
};

Answer error_answer(const Statistics& counts);
Answer rxtx_answer(const Statistics& counts);
Answer playout_answer(const Statistics& counts);
Answer levels_answer(const Statistics& counts);
Answer quality_answer(const Statistics& counts);

}  // namespace host::dsp
