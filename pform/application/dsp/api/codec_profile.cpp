// Which codecs a channel may use, with their payload types and frame sizes.
#include "pform/application/dsp/api/codec_profile.h"

#include <algorithm>
#include <array>
#include <span>

#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/dtmf/event_sender.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

std::uint8_t G711Ulaw_v = 1, G711Alaw_v = 1, G723_1_v = 0, G726_32K_v = 0, G729AB_v = 0, G728_v = 0,
             SID_p = 1, G722_64_v = 0, iLBC_v = 0;

namespace {

constexpr DspCommand kProfileDefine{56, "profile_define"};
constexpr DspCommand kEncodeConfig{2060, "encode_config"};

struct Codec {
  dsp_codec_type type;
  const std::uint8_t* usable;
  int payload_type;
  /// It accepts the multiples of `step_ms` up to `longest_ms`; without a step, any time.
  int step_ms;
  int longest_ms;
  int default_ms;
  /// Its packet time when the selected codec is not usable.
  int fallback_ms;
  /// The unit in which the DSP counts its packet time.
  int frame_ms;
  /// Of one step; without a step, of every packet.
  int bits;

  [[nodiscard]] constexpr bool accepts(int ms) const {
    return step_ms == 0 || (ms > 0 && ms <= longest_ms && ms % step_ms == 0);
  }
  [[nodiscard]] constexpr int vif(int ms) const {
    return step_ms == 0 ? bits : bits * ms / step_ms;
  }
  [[nodiscard]] constexpr int packet_time_word(int ms) const {
    return type == DSP_CODEC_ILBC ? 10 : 4 * (ms / frame_ms);
  }
};

constexpr Codec kG723{DSP_CODEC_G723_63, &G723_1_v, 4, 30, 60, 30, 30, 10, 192};
constexpr Codec kG729{DSP_CODEC_G729A, &G729AB_v, 18, 10, 80, 20, 20, 10, 80};
constexpr Codec kUlaw{DSP_CODEC_G711_ULAW, &G711Ulaw_v, 0, 10, 30, 20, 20, 5, 640};
constexpr Codec kAlaw{DSP_CODEC_G711_ALAW, &G711Alaw_v, 8, 10, 30, 20, 20, 5, 640};
constexpr Codec kG726{DSP_CODEC_G726_32K, &G726_32K_v, 2, 10, 30, 30, 30, 10, 320};
constexpr Codec kG722{DSP_CODEC_G722_64K, &G722_64_v, 9, 10, 30, 20, 30, 5, 640};
constexpr Codec kIlbc{DSP_CODEC_ILBC, &iLBC_v, 116, 0, 0, 20, 20, 10, 304};
constexpr Codec kComfortNoise{DSP_CODEC_COMFORT_NOISE, &SID_p, 13, 0, 0, 10, 10, 10, 8};

constexpr std::array kProfileOrder = {&kG723, &kG729, &kUlaw, &kAlaw, &kG726, &kG722, &kIlbc};
constexpr std::array kFallbackOrder = {&kUlaw, &kAlaw, &kG723, &kG729, &kG726, &kG722, &kIlbc};

/// The voice codec whose `field` has that value, or null.
const Codec* find_codec(auto field, int value) {
  const auto* found = std::ranges::find(kProfileOrder, value, field);
  return found != kProfileOrder.end() ? *found : nullptr;
}

class Profile {
 public:
  struct Entry {
    const Codec* codec;
    int packet_ms;
  };
  static constexpr std::size_t kMaxEntries = kProfileOrder.size() + 1;

  Profile(const Codec* selected, int requested_ms) {
    const auto time_for = [=](const Codec* codec) {
      return codec->accepts(requested_ms) ? requested_ms : codec->default_ms;
    };
    if (selected != nullptr && *selected->usable != 0) {
      add(selected, time_for(selected));
      for (const Codec* codec : kProfileOrder) {
        if (codec != selected) add(codec, time_for(codec));
      }
    } else {
      for (const Codec* codec : kFallbackOrder) add(codec, codec->fallback_ms);
    }
    add(&kComfortNoise, kComfortNoise.default_ms);
  }

  [[nodiscard]] std::span<const Entry> entries() const { return std::span(entries_).first(count_); }

  /// The timestamp step of telephone events: one packet of the first codec.
  [[nodiscard]] std::uint16_t event_period() const {
    constexpr int kSamplesPerMs = 8;
    return kSamplesPerMs * (entries_[0].packet_ms != 0 ? entries_[0].packet_ms : 20);
  }

 private:
  void add(const Codec* codec, int packet_ms) {
    if (*codec->usable != 0) entries_[count_++] = {codec, packet_ms};
  }

  std::array<Entry, kMaxEntries> entries_{};
  std::size_t count_ = 0;
};

void report(int channel, const Profile& profile) {
  for (int index = 0; const auto& [codec, packet_ms] : profile.entries()) {
    port::printf(" codec_type[%d]=%d,  payload_type[%d]= %d, ptime[%d] = %d\n", index, codec->type,
                 index, codec->payload_type, index, packet_ms);
    Xspy(dspapi_spy_key(), SPY_INFO, "DSPAPI:TCID(%d) VP(%d)-PT(%d) CODECT(%d) VIF(%d:%d)", channel,
         index, codec->payload_type, codec->type, codec->vif(packet_ms),
         codec->packet_time_word(packet_ms) / 4);
    ++index;
  }
}

int send(int channel, const Profile& profile, int event_payload_type) {
  const int count = static_cast<int>(profile.entries().size());
  std::array<int, 13 + 2 * Profile::kMaxEntries> words{0x420 + count, 0, 0x107, 0x0D};
  std::size_t next = 8;
  for (const auto& [codec, packet_ms] : profile.entries()) {
    words[next++] = codec->type << 8U | codec->payload_type;
    words[next++] = codec->packet_time_word(packet_ms);
  }
  words[next] = 0x1000 + event_payload_type;
  words[next + 1] = 3;
  Xspy(dspapi_spy_key(), SPY_INFO, "DSPAPI:TCID(%d) PP-0x%04x, 0x%04x", channel, words[next],
       words[next + 1]);
  return kProfileDefine.send(channel, std::span(words).first(next + 5));
}

}  // namespace

int dsp_profile_define(int channel, int codec_type, int packet_ms, int event_payload_type) {
  port::printf("dsp_profile_define: codec = %d, ptime = %d\n", codec_type, packet_ms);
  const Codec* selected = find_codec(&Codec::type, codec_type);
  if (channel == 0) {
    channel_record(0).packet_time = packet_ms;
    channel_record(0).payload_type = selected != nullptr ? selected->payload_type : 0;
  }
  const Profile profile(selected, packet_ms);
  report(channel, profile);
  mDTMF_InitPeriod(profile.event_period());
  return send(channel, profile, event_payload_type);
}

int get_vifsize_from_ptime(int codec_type, int packet_ms) {
  constexpr int kOtherwiseMs = 30;
  const Codec* codec = find_codec(&Codec::type, codec_type);
  if (codec == nullptr) return kUlaw.vif(kOtherwiseMs);
  return codec->vif(codec->accepts(packet_ms) ? packet_ms : kOtherwiseMs);
}

int dsp_encode_config(int channel, int payload_type, int packet_ms) {
  const Codec* codec = find_codec(&Codec::payload_type, payload_type);
  const int type = codec != nullptr ? codec->type : DSP_CODEC_G711_ULAW;
  return kEncodeConfig.send(
      channel, {0x0E, 1, 0, type, payload_type & 0x7F, get_vifsize_from_ptime(type, packet_ms)});
}

SHELL_ROUTINE(dsp_encode_config);

}  // namespace orv
