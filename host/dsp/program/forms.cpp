// The payload that each of the host's commands must have, word by word.
#include "host/dsp/program/forms.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <span>

namespace host::dsp {
namespace {

/// What one word may hold: a range, read as signed or as unsigned, or one of two values.
struct Word {
  // The range includes both ends. With `pair` set, `low` and `high` are the only two values
  // allowed, and the numbers between them are refused.
  std::int32_t low = 0;
  std::int32_t high = 0;
  bool pair = false;

  constexpr Word() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a plain number in a form is that number.
  constexpr Word(std::int32_t value) : low(value), high(value) {}
  constexpr Word(std::int32_t first, std::int32_t last, bool either)
      : low(first), high(last), pair(either) {}

  [[nodiscard]] constexpr bool holds(std::int32_t value) const {
    return pair ? value == low || value == high : value >= low && value <= high;
  }
  // A word passes if either of its readings does, so a rule can be written in whichever sign suits
  // it. Against -108 to 0, the word 0xFF94 fails as 65428 and passes as -108. Against the single
  // number 65535, the word 0xFFFF passes in its unsigned reading.
  [[nodiscard]] constexpr bool holds(std::uint16_t word) const {
    return holds(std::int32_t{word}) || holds(std::int32_t{static_cast<std::int16_t>(word)});
  }
};

constexpr Word between(std::int32_t low, std::int32_t high) {
  return {low, high, false};
}
constexpr Word either(std::int32_t first, std::int32_t second) {
  return {first, second, true};
}
// It runs from the lowest signed value to the highest unsigned one, so both readings of a word lie
// inside it and no word is refused.
constexpr Word kAny = between(-32768, 65535);
constexpr Word kFlag = between(0, 1);
/// In half decibels.
constexpr Word kTxAnalogGain = between(0, 108);
// This is -54 dB to 0 dB. Its negative values can be met only through the signed reading of the
// word.
constexpr Word kRxAnalogGain = between(-108, 0);

/// The words given, and zeros up to `N`.
template <std::size_t N>
constexpr std::array<Word, N> words(std::initializer_list<Word> given, Word rest = 0) {
  // `given` must not be longer than `N`, for the copy below has no bound of its own; in a
  // constexpr form an overrun stops the build. A shorter list leaves `rest` in the remaining
  // words.
  std::array<Word, N> all{};
  std::ranges::fill(all, rest);
  std::ranges::copy(given, all.begin());
  return all;
}

std::string text(const char* format, auto... values) {
  // snprintf keeps at most 159 characters and the terminating zero, so a longer message is cut
  // short and does not overrun the buffer.
  std::array<char, 160> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, values...);  // NOLINT(*-vararg)
  return buffer.data();
}

std::optional<Refusal> refuse(Error error, std::string why) {
  return Refusal{error, std::move(why)};
}

/// The first word that its rule does not allow.
std::optional<Refusal> compare(Words payload, std::span<const Word> form, Error error,
                               std::size_t first = 0) {
  // The form sets the length of the loop, and nothing here holds `payload` against it: the caller
  // must know that there are at least `first + form.size()` words. Words outside that stretch are
  // not looked at, which lets the rules check one word or one section.
  for (std::size_t i = 0; i < form.size(); ++i) {
    const std::uint16_t word = payload[first + i];
    if (form[i].holds(word)) continue;
    const Word& rule = form[i];
    // A rule for a single number gets a message without a range. The word is printed in its signed
    // reading even where the rule is unsigned, so 0xFFFE in place of 65535 is reported as -2.
    if (rule.low == rule.high) {
      return refuse(error, text("word %zu is %d, not %d", first + i,
                                static_cast<std::int16_t>(word), rule.low));
    }
    // One format serves both kinds of rule: "which is not either 1 or 2" for a pair, "which is not
    // from 0 to 108" for a range.
    return refuse(error, text("word %zu is %d, which is not %s %d %s %d", first + i,
                              static_cast<std::int16_t>(word), rule.pair ? "either" : "from",
                              rule.low, rule.pair ? "or" : "to", rule.high));
  }
  return std::nullopt;
}

// The forms of the payloads that have a fixed length.

constexpr auto kNone = words<0>({});
constexpr auto kToneOff = words<1>({0x1001});
constexpr auto kConference = words<4>({kFlag, kFlag, kFlag, kFlag});
/// The mask of the four gains, the four gains, and three zeros.
constexpr auto kGainControl = words<8>({between(0, 15), kAny, kAny, kAny, kAny});
// Eighteen words are listed, so the last ten must be zero. The flag is word 14, an index that
// `hw_config` repeats as `kSampling`; the two have to change together.
constexpr auto kHwConfig = words<28>({4, 2, 0, 5000, 0, 2, 1, 1, 0, 8, 0, 1, 0, 0, kFlag, 1, 1, 5});
constexpr auto kGetGains = words<2>({15, 0});
constexpr auto kP2pRxStmConfig = words<17>({4, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0x100});
/// The gain control's mode is fixed (0) or adaptive (2); then the saturation threshold and
/// hangover.
constexpr auto kAgcControl = words<4>({7, either(0, 2), between(0, 32767), between(0, 32767)});
// Words 1 and 2 must suit each other, which a form cannot express, so both are open here and
// `analog_codec_config` checks them.
constexpr auto kAnalogCodecConfig = words<3>({3, kAny, kAny});
/// 1 begins a change of the audio path, 2 ends it.
constexpr auto kIppModeControl = words<2>({1, either(1, 2)});
// Three commands share this form, which fixes nothing but the length.
constexpr auto kOneWord = words<1>({kAny});
constexpr auto kVpConfig = words<12>({0x1F, 0, 150, 300, 2, 0, 0, 2});
/// Voice activity detection is off (0) or on (2).
constexpr auto kVadConfig = words<8>({11, either(0, 2), 0x7FFF});
// Word 1 is a mask of 14 bits. The words after it are open here, because what they may hold
// depends on the mask; `ec_config` judges them.
constexpr auto kEcConfig = words<29>({2, between(0, 0x3FFF)}, kAny);
// Words 1 and 2 depend on the channel, which a form does not know, so `tdm_config` checks them.
constexpr auto kTdmConfig = words<6>({0x13, kAny, kAny, 0, 0, 0xFFFF});
/// Of two forms, told apart by the encapsulation in word 1.
constexpr auto kEncapControl = words<12>({}, kAny);
/// The payload type of telephone events is a dynamic one.
constexpr auto kP2pToPktConfig =
    words<25>({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 50, 0, 0, between(96, 127)});
/// The detector is on (1) or off (2).
constexpr auto kMfdetConfig = words<9>({0xFF, 0, either(1, 2), -30, 0, 5, 9, -32, 0});
constexpr auto kStatsReq = words<3>({kAny, kAny, kFlag});
constexpr auto kSidOptions = words<2>({0, 0});
constexpr auto kTxNmuConfig = words<3>({3, 2, 5});
constexpr auto kRxNmuConfig = words<4>({7, 2, 5, -73});
/// Of two forms, told apart by their first words.
constexpr auto kEqualizer = words<47>({}, kAny);

// Rules between words

using Rule = std::optional<Refusal> (*)(int channel, Words payload, const Abilities& abilities);

std::optional<Refusal> hw_config(int channel, Words payload, const Abilities& abilities) {
  constexpr std::size_t kSampling = 14;
  if (channel != -1) return refuse(Error::invalid_channel, "it concerns no channel");
  // The form has already limited this word to 0 or 1, so only the value 1 needs a look at the
  // abilities.
  if (payload[kSampling] == 1 && !abilities.sampling_16khz) {
    return refuse(Error::invalid_hardware_configuration, "16 kHz sampling was not announced");
  }
  return std::nullopt;
}

std::optional<Refusal> gain_control(int /*channel*/, Words payload, const Abilities& /*unused*/) {
  constexpr unsigned kTxAnalog = 0x4;
  constexpr unsigned kRxAnalog = 0x8;
  const unsigned mask = payload[0];
  // Bit k of the mask belongs to word k + 1, so 0x4 is for word 3 and 0x8 for word 4. A gain whose
  // bit is clear may hold anything. The word is known to be wrong when `compare` is called, which
  // then only words the refusal: with mask 0x4 and 109 in word 3, "word 3 is 109, which is not
  // from 0 to 108".
  if ((mask & kTxAnalog) != 0 && !kTxAnalogGain.holds(payload[3])) {
    return compare(payload, std::array{kTxAnalogGain}, Error::invalid_configuration, 3);
  }
  if ((mask & kRxAnalog) != 0 && !kRxAnalogGain.holds(payload[4])) {
    return compare(payload, std::array{kRxAnalogGain}, Error::invalid_configuration, 4);
  }
  return std::nullopt;
}

std::optional<Refusal> analog_codec_config(int /*channel*/, Words payload,
                                           const Abilities& /*unused*/) {
  constexpr std::uint16_t kHandset = 0x0A00;
  constexpr std::uint16_t kSpeaker = 0x0822;
  constexpr std::uint16_t kTest = 0;
  constexpr std::uint16_t kSpeakerMicrophone = 0x0004;
  struct Wiring {
    std::uint16_t connectivity;
    Word codec_word;
    /// Whether the speaker's microphone may be switched on its own.
    bool switched = false;
  };
  // Handset; handset or speaker with common listen, and with a second ring; the speaker with its
  // microphone on and off; the loudspeaker alone, for the self test.
  constexpr Wiring kWirings[] = {{0x1101, kHandset},
                                 {0x4501, either(kHandset, kSpeaker), true},
                                 {0x4101, either(kHandset, kSpeaker), true},
                                 {0x4404, kSpeaker, true},
                                 {0x4400, kSpeaker, true},
                                 {0x0501, kTest}};
  const std::uint16_t connectivity = payload[1];
  const auto* wiring = std::ranges::find_if(kWirings, [&](const Wiring& each) {
    // Setting this bit on both sides takes it out of the comparison. 0x4501 and 0x4505 both match
    // the second wiring, while 0x1105 matches none, since the first wiring is not a switched one.
    const std::uint16_t ignored = each.switched ? kSpeakerMicrophone : 0;
    return (each.connectivity | ignored) == (connectivity | ignored);
  });
  if (wiring == std::end(kWirings)) {
    return refuse(Error::invalid_configuration,
                  text("no wiring has the connectivity 0x%04x", unsigned{connectivity}));
  }
  // Word 0 was settled by the form and word 1 by the search, so only the codec word is left. It
  // has to be the one, or one of the two, that the wiring found allows.
  return compare(payload.subspan(2), std::array{wiring->codec_word}, Error::invalid_configuration);
}

/// The parameters of the echo canceller, from word 2, by their bits in the mask.
enum EcParameter : std::uint8_t {
  // The values count up from 0 and serve both as the bit in the mask and as the offset from word
  // 2: `mode_field` is 5, so its bit is 0x20 and its word is 7. A parameter inserted or moved
  // shifts the words of those after it.
  tail_length,
  nlp_clip,
  nlp_clt,
  tx_dg,
  config_bitfield,
  mode_field,
  rx_dg,
  tx_analog_gain,
  rx_analog_gain,
  rx_noise_min,
  tx_noise_min,
  rx_to_tx_hangover,
  tx_to_rx_hangover,
  rx_linear_thresh,
  kParameters,
};
constexpr std::size_t kFirstParameter = 2;
// With 14 parameters this is word 16, and the 13 tuning words from here end the payload of 29.
constexpr std::size_t kFirstTuning = kFirstParameter + kParameters;
constexpr std::uint16_t kHandsFree = 0x2001;
constexpr std::uint16_t kHandset = 0x8000;

/// What each parameter may hold when the mask gives it.
constexpr auto kParameterRules =
    words<kParameters>({between(1, 200), kAny, kAny, kAny, kAny, either(kHandsFree, kHandset), kAny,
                        kTxAnalogGain, kRxAnalogGain, kAny, kAny, kAny, kAny, kAny});

/// The whole configuration of each path: its parameters apart from the gains, and its tuning.
struct EcPath {
  std::uint16_t mode;
  std::uint16_t tail;
  std::uint16_t rx_to_tx_hangover;
  // The number in the name is the place among the tuning words, counted from 0: these two are
  // payload words 19 and 22.
  std::int16_t tuning_3;
  std::int16_t tuning_6;
};
constexpr EcPath kHandsFreePath = {kHandsFree, 200, 20, -70, 4};
constexpr EcPath kHandsetPath = {kHandset, 20, 30, -60, -11};

std::optional<Refusal> whole_ec_config(Words payload) {
  const std::uint16_t mode = payload[kFirstParameter + mode_field];
  // A mode that is neither of the two is held against the handset path and is refused at word 7,
  // if not at an earlier word.
  const EcPath& path = mode == kHandsFree ? kHandsFreePath : kHandsetPath;
  const Word config_bits = between(0x0008, 0xFFFF);
  // These rules are stricter than `kParameterRules`: the tail, for one, must be exactly 200 or 20
  // according to the path, where a partial configuration may give anything from 1 to 200.
  const auto parameters =
      words<kParameters>({path.tail, kAny, kAny, kAny, config_bits, path.mode, kAny, kTxAnalogGain,
                          kRxAnalogGain, 0x1504, 0x1504, path.rx_to_tx_hangover, 10, kAny});
  if (auto wrong = compare(payload, parameters, Error::invalid_echo_canceller, kFirstParameter))
    return wrong;
  // The range above does not ensure the bit: 0x0010 is greater than 0x0008 and yet lacks it.
  if ((payload[kFirstParameter + config_bitfield] & 0x0008U) == 0) {
    return refuse(Error::invalid_echo_canceller, "the configuration bits lack 0x0008");
  }
  const auto tuning =
      words<13>({0x0FF0, 0, 1600, path.tuning_3, 900, 1, path.tuning_6, 10, 700, 1, 0, 0, 0});
  return compare(payload, tuning, Error::invalid_echo_canceller, kFirstTuning);
}

/// The whole form sets every parameter and tunes the path; the others set some and tune nothing.
std::optional<Refusal> ec_config(int /*channel*/, Words payload, const Abilities& /*unused*/) {
  constexpr unsigned kEveryParameter = 0x3FFF;
  const unsigned mask = payload[1];
  // A tuning is recognised by a word other than zero among the last 13. A payload with the full
  // mask and nothing but zeros there counts as untuned and goes through the looser rules of the
  // loop below.
  const bool tuned = std::ranges::any_of(payload.subspan(kFirstTuning), [](auto w) { return w; });
  if (tuned) {
    // `whole_ec_config` looks at all 14 parameters, so it may be used only when the mask says that
    // all of them were given.
    if (mask != kEveryParameter) {
      return refuse(Error::invalid_echo_canceller, "a tuning comes only with every parameter");
    }
    return whole_ec_config(payload);
  }
  for (std::size_t k = 0; k < kParameters; ++k) {
    // A parameter whose bit is clear is skipped, whatever its word holds. The mask 0x0081 leads to
    // checks of word 2, the tail, and word 9, the analog transmit gain. A mask of 0 leads to none.
    if ((mask >> k & 1U) == 0) continue;
    if (auto wrong = compare(payload, std::span(&kParameterRules[k], 1),
                             Error::invalid_echo_canceller, kFirstParameter + k)) {
      return wrong;
    }
  }
  return std::nullopt;
}

std::optional<Refusal> tdm_config(int channel, Words payload, const Abilities& /*unused*/) {
  // Each channel has its own time slot of the codec's bus.
  const std::int32_t slot = channel + 1;
  // Both words must hold the slot, which is 1 for channel 0 and 2 for channel 1. A wrong one is
  // answered with `invalid_timeslot`, where the other words of this command give `invalid_tdm`.
  return compare(payload.subspan(1, 2), std::array<Word, 2>{slot, slot}, Error::invalid_timeslot);
}

std::optional<Refusal> encap_control(int /*channel*/, Words payload, const Abilities& /*unused*/) {
  constexpr std::uint16_t kRtp = 3;
  constexpr std::uint16_t kNoEncapsulation = 99;
  if (payload[1] == kRtp) {
    constexpr auto kRtpForm = words<12>({0x7F, kRtp, kAny, kAny, 0, 0, 0x80, 0, 0, 0, 0, 1});
    return compare(payload, kRtpForm, Error::invalid_encapsulation);
  }
  // Apart from its first two words, this form must be all zeros, whereas the RTP form leaves words
  // 2 and 3 open.
  if (payload[1] == kNoEncapsulation)
    return compare(payload, words<12>({1, kNoEncapsulation}), Error::invalid_encapsulation);
  return refuse(Error::invalid_encapsulation,
                text("there is no encapsulation %d", static_cast<int>(payload[1])));
}

// The two sets of coefficients: hands-free and handset.
constexpr std::array<std::int16_t, 42> kHandsFreeEqualizer = {
    16384, -32113, 15735, 0, 0,     0,      0,     0,    0,      32767, -31227, 15735, 0,     0,
    0,     0,      0,     0, 31681, -27317, -3146, 9183, -11967, 5446,  -12163, 11494, -5451, 0,
    0,     0,      0,     0, 0,     0,      0,     0,    0,      -1,    -1,     1,     0,     3};
constexpr std::array<std::int16_t, 42> kHandsetEqualizer = {
    16384, -17313, 13338, 0, 0,     0,     0,     0,   0,     32767, -31119, 15840, 0, 0,
    0,     0,      0,     0, -5039, -6723, 16418, 811, -5504, 0,     0,      0,     0, 0,
    0,     0,      0,     0, 0,     0,     0,     0,   0,     -1,    -5,     1,     0, 8};

/// The set of a filter of 42 coefficients, or the short form that selects one by its mask.
std::optional<Refusal> equalizer_config(int /*channel*/, Words payload,
                                        const Abilities& /*unused*/) {
  constexpr std::size_t kCoefficients = 5;
  // The first four words alone mark the long form. Anything else is held to the short one, with 3
  // in word 3 and zeros after it. A payload that begins 7, 0, 1, 3 is therefore refused at word 2,
  // which the short form wants to be 0.
  if (payload[0] != 7 || payload[1] != 0 || payload[2] != 1 || payload[3] != 2) {
    return compare(payload, words<47>({kAny, 0, 0, 3}), Error::invalid_configuration);
  }
  if (payload[4] != 42) return compare(payload, words<1>({42}), Error::invalid_configuration, 4);
  // The form fixed the length at 47 words, so exactly 42 remain. The comparison with a set needs
  // that, as sequences of different lengths are never equal.
  const auto coefficients = payload.subspan(kCoefficients);
  const auto is_set = [&](const std::array<std::int16_t, 42>& set) {
    // Coefficients arrive as unsigned words, -32113 as 33423. Without the cast both sides would be
    // widened to int, and no negative coefficient would ever match.
    return std::ranges::equal(coefficients, set, [](std::uint16_t a, std::int16_t b) {
      return a == static_cast<std::uint16_t>(b);
    });
  };
  if (is_set(kHandsFreeEqualizer) || is_set(kHandsetEqualizer)) return std::nullopt;
  return refuse(Error::invalid_configuration, "the coefficients are neither set");
}

// Payloads of a length of their own

struct ProfileCodec {
  std::uint8_t codec_type;
  std::uint8_t payload_type;
  /// The packet-time words that it accepts, and zeros.
  std::array<std::uint16_t, 8> packet_time_words;
  const char* name;
};

/// The codecs that this DSP carries, with the packet-time words that it accepts: four for each
/// 5 ms frame of G.711, and for each 10 ms frame of the others.
constexpr std::array<std::uint16_t, 8> kFiveMsFrames = {8, 16, 24};
// One frame of 10 ms gives 4 and eight frames, 80 ms, give 32. For G.711 the word 8 already means
// two frames, which is 10 ms.
constexpr std::array<std::uint16_t, 8> kTenMsFrames = {4, 8, 12, 16, 20, 24, 28, 32};
// The place of a row decides the codec's bit in the `seen` mask of `profile_entry`, which has room
// for 32 rows.
constexpr ProfileCodec kProfileCodecs[] = {
    {0x09, 0, kFiveMsFrames, "G.711 mu-law"},
    {0x08, 8, kFiveMsFrames, "G.711 A-law"},
    {0x44, 18, kTenMsFrames, "G.729AB"},
    {0xE0, 13, kTenMsFrames, "comfort noise"},
};
constexpr std::uint8_t kComfortNoise = 0xE0;

bool accepts_time(const ProfileCodec& codec, std::uint16_t word) {
  // Zeros fill the unused places of the list, so a word of 0 would be found in the G.711 lists if
  // it were not ruled out first.
  return word != 0 && std::ranges::count(codec.packet_time_words, word) != 0;
}

std::optional<Refusal> profile_entry(Words payload, std::size_t word, std::size_t index,
                                     std::size_t count, std::uint32_t& seen) {
  // An entry is two words: the codec type and payload type in the bytes of the first, the packet
  // time in the second. 0x4412 splits into type 0x44 and payload type 18, which is G.729AB.
  const std::uint8_t type = payload[word] >> 8U;
  const unsigned payload_type = payload[word] & 0xFFU;
  const auto* codec = std::ranges::find(kProfileCodecs, type, &ProfileCodec::codec_type);
  if (codec == std::end(kProfileCodecs)) {
    return refuse(Error::invalid_profile, text("entry %zu has the codec type 0x%02x, which this "
                                               "DSP lacks",
                                               index, static_cast<unsigned>(type)));
  }
  if (payload_type != codec->payload_type) {
    return refuse(Error::invalid_profile,
                  text("entry %zu gives %s the payload type %u, not %u", index, codec->name,
                       payload_type, static_cast<unsigned>(codec->payload_type)));
  }
  if (!accepts_time(*codec, payload[word + 1])) {
    return refuse(Error::invalid_profile, text("entry %zu gives %s the packet-time word %d", index,
                                               codec->name, static_cast<int>(payload[word + 1])));
  }
  const std::uint32_t bit = 1U << static_cast<unsigned>(codec - std::begin(kProfileCodecs));
  // `seen` is carried from entry to entry by `profile_define`. As a codec may come only once and
  // there are four, a profile of more than four entries ends in a refusal, though its count is
  // allowed.
  if ((seen & bit) != 0) return refuse(Error::invalid_profile, text("%s comes twice", codec->name));
  seen |= bit;
  // An index of 0 is refused even when it is also the last, so comfort noise never stands alone.
  if (type == kComfortNoise && (index == 0 || index + 1 != count)) {
    return refuse(Error::invalid_profile, "comfort noise is not the last of several entries");
  }
  return std::nullopt;
}

std::optional<Refusal> profile_define(Words payload) {
  constexpr std::uint16_t kCountBase = 0x420;
  constexpr std::size_t kMostEntries = 8;
  constexpr std::size_t kFirstEntry = 8;
  // `check_payload` sends this command here before any check of length, so an empty payload must
  // be caught before word 0 is read.
  if (payload.empty() || payload[0] <= kCountBase || payload[0] > kCountBase + kMostEntries) {
    return refuse(Error::invalid_profile, "word 0 is not 0x420 and the number of entries");
  }
  const std::size_t count = payload[0] - kCountBase;
  // Eight words of header, two for each entry and five for the telephone events: two entries make
  // 17 words. The reads below go without bounds checks and rely on this.
  if (payload.size() != 2 * count + 13) {
    return refuse(Error::invalid_profile, text("%zu entries want %zu words, not %zu", count,
                                               2 * count + 13, payload.size()));
  }
  // Word 0 is open here because it was checked above. Words 4 to 7 are not listed and must be
  // zero.
  if (auto wrong = compare(payload.first(kFirstEntry), words<kFirstEntry>({kAny, 0, 0x107, 0x0D}),
                           Error::invalid_profile)) {
    return wrong;
  }
  std::uint32_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (auto wrong = profile_entry(payload, kFirstEntry + 2 * i, i, count, seen)) return wrong;
  }
  // The first of the closing words is 0x1000 plus a dynamic payload type, so 0x1060 to 0x107F.
  // With two entries these words begin at word 12.
  const auto events = words<5>({between(0x1000 + 96, 0x1000 + 127), 3, 0, 0, 0});
  return compare(payload, events, Error::invalid_profile, kFirstEntry + 2 * count);
}

/// Nine words, then at least one program word and at most sixteen.
std::optional<Refusal> tone_on(Words payload) {
  constexpr std::size_t kHeader = 9;
  constexpr std::size_t kMostProgramWords = 16;
  // Lengths of 10 to 25 words pass, and the contents are not examined. The message takes the
  // smaller of the length and the header away, so that a payload of 3 words is reported as a
  // program of 0 words instead of wrapping round.
  if (payload.size() <= kHeader || payload.size() > kHeader + kMostProgramWords) {
    return refuse(
        Error::invalid_tone_message,
        text("a tone program of %zu words", payload.size() - std::min(payload.size(), kHeader)));
  }
  return std::nullopt;
}

struct Form {
  std::uint16_t code;
  const char* name;
  // A view of one of the tables above, which last as long as the program. Its size is also the
  // length that the payload must have.
  std::span<const Word> words;
  /// The error for a word that its form does not allow.
  Error error;
  // Null where the form says all there is to say. A rule runs only on a payload that has passed
  // the form, and it chooses its own error.
  Rule rule = nullptr;
};

constexpr Form kForms[] = {
    {5, "idle_mode", kNone, Error::invalid_message},
    {8, "status_request", kNone, Error::invalid_message},
    {9, "tone_off", kToneOff, Error::invalid_tone_message},
    {48, "conf_connect", kConference, Error::invalid_conference},
    {49, "conf_disconnect", kConference, Error::invalid_conference},
    {62, "gain_control", kGainControl, Error::invalid_configuration, gain_control},
    {80, "hw_config", kHwConfig, Error::invalid_hardware_configuration, hw_config},
    {87, "get_gains", kGetGains, Error::invalid_configuration},
    {88, "p2p_rx_stm_config", kP2pRxStmConfig, Error::invalid_configuration},
    {1047, "agc_control", kAgcControl, Error::invalid_configuration},
    {1048, "analog_codec_config", kAnalogCodecConfig, Error::invalid_configuration,
     analog_codec_config},
    {1049, "ipp_mode_control", kIppModeControl, Error::invalid_configuration},
    {1052, "get_agc_dbgstat", kOneWord, Error::invalid_configuration},
    {2048, "dtmf_mode", kNone, Error::invalid_message},
    {2050, "voice_mode", kNone, Error::invalid_message},
    {2051, "open_channel", kNone, Error::invalid_message},
    {2052, "close_channel", kNone, Error::invalid_message},
    {2053, "commit_state", kNone, Error::invalid_message},
    {2054, "vp_config", kVpConfig, Error::invalid_playout},
    {2055, "vad_config", kVadConfig, Error::invalid_configuration},
    {2056, "ec_config", kEcConfig, Error::invalid_echo_canceller, ec_config},
    {2057, "tdm_config", kTdmConfig, Error::invalid_tdm, tdm_config},
    {2059, "encap_control", kEncapControl, Error::invalid_encapsulation, encap_control},
    {2062, "p2p_to_pkt_config", kP2pToPktConfig, Error::invalid_configuration},
    {2063, "digit_actions_config", kOneWord, Error::invalid_digit_actions},
    {2065, "mfdet_config", kMfdetConfig, Error::invalid_tone_detection},
    {2067, "stats_req", kStatsReq, Error::invalid_statistics_request},
    {2069, "sid_options", kSidOptions, Error::invalid_configuration},
    {2079, "tx_nmu_config", kTxNmuConfig, Error::invalid_tx_nmu},
    {2080, "rx_nmu_config", kRxNmuConfig, Error::invalid_rx_nmu},
    {2081, "plc_config", kOneWord, Error::invalid_plc},
    {2097, "equalizer_config", kEqualizer, Error::invalid_configuration, equalizer_config},
};

/// Commands whose payload has a length of its own.
constexpr std::pair<std::uint16_t, const char*> kVariable[] = {{10, "tone_on"},
                                                               {56, "profile_define"}};

}  // namespace

// Looks first among the fixed forms, then among the commands of variable length. The names are
// literals, so the pointer stays valid and must not be freed.
const char* command_name(std::uint16_t code) {
  if (const auto* form = std::ranges::find(kForms, code, &Form::code); form != std::end(kForms))
    return form->name;
  const auto* variable =
      std::ranges::find(kVariable, code, &std::pair<std::uint16_t, const char*>::first);
  return variable != std::end(kVariable) ? variable->second : nullptr;
}

std::optional<Refusal> check_payload(std::uint16_t code, int channel, Words payload,
                                     const Abilities& abilities) {
  // These two have no entry in `kForms` and check their own length, so they must branch off before
  // the search.
  if (code == 10) return tone_on(payload);
  if (code == 56) return profile_define(payload);
  const auto* form = std::ranges::find(kForms, code, &Form::code);
  // No refusal here does not prove that the command exists; `command_name` tells an unknown code
  // from a good payload.
  if (form == std::end(kForms)) return std::nullopt;
  // The length comes first because `compare` and the rules index the payload without checking it.
  // A wrong length gives `invalid_message` whatever the command, a wrong word the error of its
  // form.
  if (payload.size() != form->words.size()) {
    return refuse(Error::invalid_message,
                  text("%zu words, not %zu", payload.size(), form->words.size()));
  }
  if (auto wrong = compare(payload, form->words, form->error)) return wrong;
  // The rules rely on the form having passed, for instance on a mask within its range.
  return form->rule != nullptr ? form->rule(channel, payload, abilities) : std::nullopt;
}

}  // namespace host::dsp
