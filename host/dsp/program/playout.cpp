// Turns packets that come late, twice, out of order or not at all into a steady flow of frames.
#include "host/dsp/program/playout.h"

#include <spandsp.h>
#include <speex/speex_jitter.h>

#include <algorithm>

namespace host::dsp {
namespace {

/// A packet further than this from what is playing is a stray, which must not stretch the delay.
constexpr std::int32_t kLatest = kSampleRate * 3 / 10;
constexpr std::int32_t kEarliest = kSampleRate * 2;
/// So many strays in a row mean that the sender's timestamps have jumped.
constexpr int kStraysOfANewStream = 3;

void configure(JitterBuffer* buffer, int setting, spx_int32_t value) {
  jitter_buffer_ctl(buffer, setting, &value);
}

}  // namespace

struct Playout::Concealer : plc_state_t {
  /// The library would straighten its ring itself, but by a `memcpy` between ranges that overlap.
  void straighten_history() {
    std::rotate(std::begin(history), std::next(std::begin(history), buf_ptr), std::end(history));
    buf_ptr = 0;
  }
};

Playout::Playout()
    : buffer_(jitter_buffer_init(kFrameSize), jitter_buffer_destroy),
      concealer_(std::make_unique<Concealer>()) {
  plc_init(concealer_.get());
  // The host polls its socket and the FIFO, so even a clean network has a few milliseconds of
  // jitter. And packets may have any length, so gaps may too.
  configure(buffer_.get(), JITTER_BUFFER_SET_MARGIN, kFrameSize);
  configure(buffer_.get(), JITTER_BUFFER_SET_CONCEALMENT_SIZE, 1);
}

Playout::~Playout() = default;

void Playout::put(std::uint32_t timestamp, Codec codec, base::Bytes payload) {
  const auto lead = static_cast<std::int32_t>(timestamp - playing_.value_or(timestamp));
  if (lead < -kLatest || lead > kEarliest) {
    if (++strays_ < kStraysOfANewStream) return;
    restart();
  }
  strays_ = 0;
  if (!playing_) playing_ = timestamp;

  std::vector<char> bytes(payload.begin(), payload.end());
  const JitterBufferPacket packet{.data = bytes.data(),
                                  .len = static_cast<spx_uint32_t>(bytes.size()),
                                  .timestamp = timestamp,
                                  .span = static_cast<spx_uint32_t>(samples_in(codec, payload)),
                                  .user_data = static_cast<spx_uint32_t>(codec)};
  jitter_buffer_put(buffer_.get(), &packet);
}

void Playout::restart() {
  jitter_buffer_reset(buffer_.get());
  playing_.reset();
}

bool Playout::next_frame(Frame& frame) {
  if (!playing_) {
    frame.fill(0);
    return true;
  }
  bool whole = true;
  while (ready_.size() < kFrameSize) whole &= fetch(kFrameSize - ready_.size());
  std::copy_n(ready_.begin(), kFrameSize, frame.begin());
  ready_.erase(ready_.begin(), ready_.begin() + kFrameSize);
  jitter_buffer_remaining_span(buffer_.get(), ready_.size());
  *playing_ += kFrameSize;
  return whole;
}

bool Playout::fetch(std::size_t wanted) {
  std::array<char, kMaxPayload> bytes;
  JitterBufferPacket packet{.data = bytes.data(), .len = bytes.size()};
  spx_int32_t offset = 0;
  if (jitter_buffer_get(buffer_.get(), &packet, static_cast<spx_int32_t>(wanted), &offset) !=
      JITTER_BUFFER_OK) {
    conceal(packet.span != 0 ? packet.span : wanted);
    return false;
  }
  playing_ = packet.timestamp;
  // The packet may begin after the samples that are wanted, or before them.
  conceal(std::max(offset, 0));
  std::vector<Sample> samples = decoder_.decode(static_cast<Codec>(packet.user_data),
                                                base::as_bytes({bytes.data(), packet.len}));
  plc_rx(concealer_.get(), samples.data(), static_cast<int>(samples.size()));
  const std::size_t past = std::min<std::size_t>(std::max(-offset, 0), samples.size());
  ready_.insert(ready_.end(), samples.begin() + static_cast<std::ptrdiff_t>(past), samples.end());
  return true;
}

void Playout::conceal(std::size_t count) {
  while (count > 0) {
    // A whole frame of room, because the concealer writes its fade-in however little is asked for.
    Frame made{};
    const std::size_t piece = std::min(count, kFrameSize);
    concealer_->straighten_history();
    plc_fillin(concealer_.get(), made.data(), static_cast<int>(piece));
    ready_.insert(ready_.end(), made.begin(), made.begin() + piece);
    count -= piece;
  }
}

}  // namespace host::dsp
