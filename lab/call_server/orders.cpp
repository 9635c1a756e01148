// The payloads of a call server's orders.
#include "lab/call_server/orders.h"

#include <ctime>
#include <numeric>

#include "base/bytes.h"

namespace lab::order {
namespace {

// Builds the payload of each order as raw bytes, with the family and id that tell the telephone
// how to read it. The functions keep no state and send nothing; the caller passes the result on.
// Fields are placed purely by the sequence of writes, so adding or dropping a byte shifts
// everything after it. Variable text carries its own length, while the voice and media payloads
// have fixed sizes.
enum NormalId : std::uint8_t {
  kTime = 15,
  kDuration = 16,
  kSwitches = 18,
  kDisplay = 19,
  kTone = 20,
  kVolume = 21,
  kRing = 24,
  kVoiceValues = 71,
};
enum LargeId : std::uint8_t { kPeerNumber = 5, kLamps = 30, kMedia = 51 };
enum DisplayCode : std::uint8_t { kClear = 1, kText = 8, kMove = 29, kDateText = 31 };

// The length takes one byte, so the text must not exceed 255 characters.
void add_text(Octets& stream, DisplayCode code, std::string_view text) {
  stream.push_back(code);
  stream.push_back(static_cast<std::uint8_t>(text.size()));
  stream.insert(stream.end(), text.begin(), text.end());
}

// Breaks the time down without a time zone, so the caller's value must already be the time of day
// to display.
std::tm to_fields(std::chrono::sys_seconds time) {
  const std::time_t seconds = time.time_since_epoch().count();
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  return fields;
}

std::uint8_t attribute(const Lamp& lamp) {
  // Indexed by colour, from 0 to 3; a higher one throws. Colour 1 adds no bits, so a lit lamp is
  // 0x07 in colour 1 and 0x87 in colour 2.
  constexpr std::array<std::uint8_t, 4> kColourBits{0xC0, 0x00, 0x80, 0x40};
  return kColourBits.at(lamp.colour) | lamp.state;
}

/// Levels that rise by one row of the telephone's table with each volume step.
void add_levels(base::ByteWriter& out, int lowest, int steps) {
  for (int step = 0; step < steps; ++step) out.u8(static_cast<std::uint8_t>(lowest + 2 * step));
}

/// RC4, started afresh for each key.
SrtpKey wrap(SrtpKey key, std::string_view secret) {
  std::array<std::uint8_t, 256> box{};
  std::iota(box.begin(), box.end(), 0);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < box.size(); ++i) {
    j += box[i] + static_cast<std::uint8_t>(secret[i % secret.size()]);
    std::swap(box[i], box[j]);
  }
  j = 0;
  // RC4 advances its index before the first use, hence the start at 1. With 30 bytes the index
  // never has to wrap.
  for (std::size_t i = 1; i <= key.size(); ++i) {
    j += box[i];
    std::swap(box[i], box[j]);
    // The cast keeps the sum within the 256 entries: 200 + 100 picks entry 44.
    key[i - 1] ^= box[static_cast<std::uint8_t>(box[i] + box[j])];
  }
  return key;
}

}  // namespace

Order switches(std::initializer_list<std::uint8_t> commands) {
  Octets payload{0, static_cast<std::uint8_t>(commands.size())};
  for (const std::uint8_t command : commands) payload.push_back(command);
  return {kNormal, kSwitches, payload};
}

Order show(std::string_view first, std::string_view second) {
  // The display is cleared and the cursor set to the first line; 0x10 below moves it to the
  // second. An empty second text is still written, with length 0.
  Octets stream{0, kClear, kMove, 0x00};
  add_text(stream, kText, first);
  stream.insert(stream.end(), {kMove, 0x10});
  add_text(stream, kText, second);
  stream.push_back(0);
  return {kNormal, kDisplay, stream};
}

Order set_time(std::chrono::sys_seconds time) {
  const std::tm at = to_fields(time);
  Octets payload;
  // `tm` counts months from 0 and years from 1900, while the order wants them from 1 and 2000.
  // Monday 15 January 2024, 09:00:00, becomes 0, 0, 1, 15, 1, 9, 0, 0, 24.
  for (const int field : {0, 0, at.tm_wday, at.tm_mday, at.tm_mon + 1, at.tm_hour, at.tm_min,
                          at.tm_sec, at.tm_year - 100}) {
    payload.push_back(static_cast<std::uint8_t>(field));
  }
  return {kNormal, kTime, payload};
}

Order set_date_text(std::chrono::sys_seconds time) {
  const std::tm at = to_fields(time);
  std::array<char, 16> text{};
  // In the C locale this gives text like "Mon 15 Jan", which fits the 16 characters with its
  // terminator.
  std::strftime(text.data(), text.size(), "%a %d %b", &at);
  Octets stream{0};
  add_text(stream, kDateText, text.data());
  stream.push_back(0);
  return {kNormal, kDisplay, stream};
}

Order place_duration(std::uint8_t position) {
  return {kNormal, kDuration, {0, 3, position, 0}};
}

Order start_duration() {
  return {kNormal, kDuration, {0, 1, 0, 0}};
}

Order stop_duration() {
  return {kNormal, kDuration, {0, 2, 0, 0}};
}

Order tone(std::uint8_t kind, std::uint8_t periods) {
  return {kNormal, kTone, {0, kind, periods}};
}

Order ring(std::uint8_t cadence) {
  return {kNormal, kRing, {0, cadence}};
}

Order volume(std::uint8_t kind, std::uint8_t step) {
  return {kNormal, kVolume, {0, kind, step}};
}

std::vector<Order> lamps(Dialect dialect, const std::vector<Lamp>& settings) {
  constexpr std::uint8_t kUnchanged = 0x08;
  // In KP the position in the payload is the lamp's index, and a lamp that is not listed keeps its
  // state through the filler. An index of 128 or more throws, in either dialect.
  Order all{kLarge, kLamps, Octets(128, kUnchanged)};
  std::vector<Order> each;
  for (const Lamp& lamp : settings) {
    all.payload.at(lamp.index) = attribute(lamp);
    each.push_back({kLarge, kLamps, {lamp.index, attribute(lamp)}});
  }
  return dialect == Dialect::kp ? std::vector{all} : each;
}

Order voice_values(int packet_ms, std::uint8_t tos) {
  // The writes below add up to exactly 58 bytes: 16 of handset levels, 3 of settings, 15 of
  // filler, then 24 of speaker levels.
  Octets payload(58);
  base::ByteWriter out(payload);
  add_levels(out, 24, 8);  // handset, transmit
  add_levels(out, 26, 8);  // handset, receive
  out.u8(static_cast<std::uint8_t>(packet_ms / 10)).u8(0).u8(tos);
  out.fill(8, 0xFF).fill(7);  // The ring volumes stay.
  add_levels(out, 22, 8);     // speaker, transmit
  add_levels(out, 16, 16);    // speaker, receive
  return {kNormal, kVoiceValues, payload};
}

Order start_media(Dialect dialect, const Voice& voice, base::Endpoint peer, const SrtpKey& own_key,
                  const SrtpKey& peer_key) {
  constexpr std::uint8_t kIpTelephone = 1;
  const base::Endpoint monitor = voice.monitor.value_or(base::Endpoint{});
  Octets payload(114);
  base::ByteWriter out(payload);
  out.u8(0).u8(static_cast<std::uint8_t>(voice.codec)).be32(peer.address.value).be16(peer.port);
  out.fill(8).be32(monitor.address.value).be16(monitor.port);
  // Without a monitor its address and port are zero, and the count is 0xFFFF.
  out.be16(voice.monitor ? voice.reports_per_summary : 0xFFFF).u8(0);
  // The two dialects look for the RFC 2833 flag in different places, byte 25 in KP and byte 29 in
  // HXR, so at most one of them is set.
  out.u8(voice.rfc2833 && dialect == Dialect::kp).u8(0).u8(kIpTelephone).u8(0);
  out.u8(voice.rfc2833 && dialect == Dialect::hxr).fill(22);
  if (voice.srtp == Srtp::off) {
    // The first 52 bytes are the same with or without SRTP. The last 62 hold two 30-byte keys and
    // two flag bytes, or only 0xFF.
    out.fill(out.remaining(), 0xFF);
  } else {
    out.bytes(wrap(own_key, voice.wrap_key)).bytes(wrap(peer_key, voice.wrap_key));
    out.u8(0).u8(voice.srtp == Srtp::tag32);
  }
  return {kLarge, kMedia, payload};
}

Order stop_media() {
  Octets payload(52);
  payload.front() = 2;
  return {kLarge, kMedia, payload};
}

Order peer_number(std::string_view digits) {
  // Each digit takes half a byte, and F fills the rest: "201" becomes 20 1F FF and so on, over
  // eight bytes. Digits after the sixteenth are dropped, and text that does not parse as
  // hexadecimal gives zero.
  std::string nibbles(digits.substr(0, 16));
  nibbles.resize(16, 'F');
  Octets payload(12);
  base::ByteWriter(payload).fill(4).be64(
      base::parse_number<std::uint64_t>(nibbles, 16).value_or(0));
  return {kLarge, kPeerNumber, payload};
}

}  // namespace lab::order
