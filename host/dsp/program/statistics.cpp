// What a channel counts, and the answers that report it.
#include "host/dsp/program/statistics.h"

#include <algorithm>
#include <cmath>

namespace host::dsp {

// Gathers a channel's levels, losses and timing, and lays them out as answers. LevelMeter keeps
// running sums, from which power and mean are worked out only when asked. Reception must see a
// packet in note_packet before note_timing, because a change of stream there clears the arrival
// that the next gap would be measured from. The answer functions only read the counters, which
// Stream fills in.
void LevelMeter::add(const Frame& frame) {
  for (const std::int64_t sample : frame) {
    sum_ += sample;
    squares_ += sample * sample;
  }
  count_ += kFrameSize;
}

int LevelMeter::power() const {
  constexpr int kSilence = -900;
  // A sine of full scale is +3.14 dBm0.
  constexpr double kSquareOfZeroDbm = 32767.0 * 32767.0 / 2 / 2.0606;
  // This also covers a meter without frames, so neither the division nor the logarithm below meets
  // a zero.
  if (squares_ == 0) return kSilence;
  const double ratio =
      static_cast<double>(squares_) / static_cast<double>(count_) / kSquareOfZeroDbm;
  // A full-scale sine has a ratio of 2.0606, whose logarithm is 0.314, so it reads 31. Signals
  // weaker than -900 are reported as silence.
  return std::max(kSilence, static_cast<int>(std::lround(100 * std::log10(ratio))));
}

int LevelMeter::mean() const {
  return count_ != 0 ? static_cast<int>(sum_ / count_) : 0;
}

bool Reception::note_packet(std::uint32_t ssrc, std::uint16_t sequence) {
  // A longer step is a sender that has started again, and not a loss.
  constexpr int kLongestStep = 3000;
  // Taken modulo 65536, so a wrap is an ordinary step: after 65535, sequence 0 gives 1, and
  // highest_ goes on to 65536.
  const int step = static_cast<std::int16_t>(sequence - highest_);
  if (ssrc_ && step != 1) ++discontinuities_;
  if (ssrc_ != ssrc || std::abs(step) > kLongestStep) {
    // False for the very first packet, and for a long jump within the same source, though both
    // start the sequence afresh. The losses counted so far are kept.
    const bool other_source = ssrc_ && ssrc_ != ssrc;
    ssrc_ = ssrc;
    highest_ = sequence;
    previous_.reset();
    return other_source;
  }
  const int advance = std::max(step, 0);
  highest_ += advance;
  // After 10, packet 14 adds 3 missing; if 12 then comes late, its advance is 0 and it takes one
  // back, leaving 2. A duplicate takes one off too, so the sum can fall below zero, which lost()
  // hides.
  missing_ += advance - 1;
  return false;
}

void Reception::note_timing(std::uint32_t timestamp, Position arrival) {
  if (previous_) {
    const Position gap = arrival - previous_->position;
    const auto deviation =
        std::abs(gap - static_cast<std::int32_t>(timestamp - previous_->timestamp));
    // Moves a sixteenth of the way to each deviation: from 0, a deviation of 160 samples gives 10,
    // and a second one 19.375.
    jitter_ += (static_cast<double>(deviation) - jitter_) / 16;
    const auto gap_ms = static_cast<std::uint32_t>(gap * 1000 / kSampleRate);
    shortest_gap_ = std::min(shortest_gap_.value_or(gap_ms), gap_ms);
    longest_gap_ = std::max(longest_gap_, gap_ms);
  }
  previous_ = {timestamp, arrival};
}

std::uint32_t Reception::lost() const {
  return static_cast<std::uint32_t>(std::max<std::int64_t>(missing_, 0));
}

// Discontinuities are not losses: the sequence 10, 14, 12 has two of them, and two packets lost.
Answer error_answer(const Statistics& counts) {
  return Answer(66, 23)
      .set_long(0, counts.rx_bad_headers)
      .set_long(2, counts.tx_overflows)
      .set_long(8, counts.reception.lost())
      .set_long(16, counts.rx_bad_payload_types)
      .set_long(18, counts.rx_unwanted)
      .set(21, counts.reception.discontinuities());
}

// The kind of the last packet goes out as its PacketKind number, so those values are part of the
// answer's format.
Answer rxtx_answer(const Statistics& counts) {
  const Reception& reception = counts.reception;
  return Answer(67, 52)
      .set_long(0, counts.rx_voice_packets)
      .set_long(2, counts.tx_packets)
      .set_long(6, reception.shortest_gap())
      .set_long(8, reception.longest_gap())
      .set_long(10, reception.jitter())
      .set_long(14, counts.tx_octets)
      .set_long(16, counts.rx_octets)
      .set_long(22, counts.rx_event_packets)
      .set_long(24, counts.rx_silence_packets)
      .set_long(28, counts.tx_timestamp)
      .set_long(30, counts.tx_sequence)
      .set(33, static_cast<int>(counts.rx_kind))
      .set_long(34, counts.rx_timestamp)
      .set_long(36, reception.ssrc())
      .set_long(38, reception.highest_sequence())
      .set_long(40, reception.lost())
      .set_long(48, counts.rx_packets)
      .set_long(50, counts.tx_packets);
}

Answer playout_answer(const Statistics& counts) {
  return Answer(137, 6)
      .set_long(0, counts.frames)
      .set_long(2, counts.concealed_frames)
      .set_long(4, counts.rx_voice_packets);
}

Answer levels_answer(const Statistics& counts) {
  return Answer(68, 6)
      .set(0, counts.tx_level.power())
      .set(1, counts.tx_level.mean())
      .set(2, counts.rx_level.power())
      .set(3, counts.rx_level.mean())
      .set(5, counts.concealed_frames);
}

Answer quality_answer(const Statistics& counts) {
  return Answer(129, 8)
      .set_long(0, counts.rx_packets)
      .set_long(2, counts.reception.lost())
      .set_long(4, counts.reception.jitter())
      .set_long(6, counts.concealed_frames);
}

}  // namespace host::dsp
