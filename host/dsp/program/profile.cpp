// A channel's codec profile: what it sends, and what it accepts.
#include "host/dsp/program/profile.h"

#include <algorithm>

namespace host::dsp {
namespace {

// Turns the words of a codec profile into a Profile, or into nothing as soon as one part is
// unusable. Profile::parse takes the number of entries from word 0 and passes each pair of words
// from word 8 on to parse_entry, which checks it against kLimits. The event payload type stands
// right behind the last pair.
constexpr std::size_t kFirstEntryWord = 8;
constexpr unsigned kCountMask = 0x1F;
constexpr unsigned kPayloadTypeMask = 0x7F;

struct Limits {
  Codec codec;
  /// What the packet-time word counts for each 10 ms.
  unsigned units_per_frame;
  unsigned most_frames;
};

constexpr Limits kLimits[] = {
    {Codec::alaw, 8, 3}, {Codec::ulaw, 8, 3}, {Codec::g729, 4, 8}, {Codec::comfort_noise, 4, 1}};

std::optional<Profile::Entry> parse_entry(std::uint16_t types, std::uint16_t time) {
  const auto* limits = std::ranges::find(kLimits, static_cast<Codec>(types >> 8U), &Limits::codec);
  // A G.729 time of 8 gives 8 / 4 = 2 frames, but an A-law time of 20 is refused, being no
  // multiple of 8.
  if (limits == std::end(kLimits) || time % limits->units_per_frame != 0) return std::nullopt;
  const unsigned frames = time / limits->units_per_frame;
  if (frames == 0 || frames > limits->most_frames) return std::nullopt;
  return Profile::Entry{limits->codec, static_cast<std::uint8_t>(types & kPayloadTypeMask), frames};
}

}  // namespace

std::optional<Profile> Profile::parse(Words payload) {
  const std::size_t count = payload.empty() ? 0 : payload[0] & kCountMask;
  // Two entries put this at 8 + 2 * 2 = 12, so the payload needs at least 13 words.
  const std::size_t event_word = kFirstEntryWord + 2 * count;
  if (count == 0 || payload.size() <= event_word) return std::nullopt;
  Profile profile{{}, static_cast<std::uint8_t>(payload[event_word] & kPayloadTypeMask)};
  for (std::size_t word = kFirstEntryWord; word < event_word; word += 2) {
    const std::optional<Entry> entry = parse_entry(payload[word], payload[word + 1]);
    if (!entry) return std::nullopt;
    profile.entries.push_back(*entry);
  }
  // Stream encodes with the first entry, so comfort noise cannot stand there.
  if (profile.entries.front().codec == Codec::comfort_noise) return std::nullopt;
  return profile;
}

std::optional<Codec> Profile::codec_of(std::uint8_t payload_type) const {
  // If entries share a payload type, the first one wins.
  const auto entry = std::ranges::find(entries, payload_type, &Entry::payload_type);
  return entry != entries.end() ? std::optional(entry->codec) : std::nullopt;
}

}  // namespace host::dsp
