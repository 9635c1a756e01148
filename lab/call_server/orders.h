// The orders that a call server gives, by what they do. Any other is an `Order` written out.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/call_server/wire.h"

namespace lab {

enum class Codec : std::uint8_t { g711_alaw = 0, g711_ulaw = 1, g729a = 2 };
/// By the bits of the authentication tag.
enum class Srtp { off, tag80, tag32 };
/// A 16-byte master key, then a 14-byte master salt.
using SrtpKey = std::array<std::uint8_t, 30>;

/// How a call's voice is carried.
struct Voice {
  Codec codec = Codec::g711_ulaw;
  /// A multiple of 10.
  int packet_ms = 20;
  Srtp srtp = Srtp::off;
  bool rfc2833 = false;
  /// What the SRTP keys are wrapped with: the telephones' SRTP_WRAP_KEY.
  std::string wrap_key = "PRQk7";
  /// Where voice-quality reports go, if anywhere, and how many RTCP reports make one.
  std::optional<base::Endpoint> monitor;
  std::uint16_t reports_per_summary = 1;
};

namespace order {

enum Switch : std::uint8_t {
  kSpeakerOn = 0,
  kSpeakerOff = 1,
  kMuteOn = 2,
  kMuteOff = 3,
  kKeyToneOn = 4,
  kKeyToneOff = 5,
  kClock12 = 8,
  kClock24 = 9,
  kClockOn = 14,
  kClockOff = 15,
  kMicOn = 20,
  kMicOff = 21,
  kHeadsetOn = 22,
  kHeadsetOff = 23,
};
/// At most seven.
Order switches(std::initializer_list<std::uint8_t> commands);

/// Clears the display and writes its lines.
Order show(std::string_view first, std::string_view second = {});
/// Sets the time, and the date's text beside it.
Order set_time(std::chrono::sys_seconds time);
Order set_date_text(std::chrono::sys_seconds time);
/// `position` holds the line in its high nibble and the column in its low one.
Order place_duration(std::uint8_t position);
Order start_duration();
Order stop_duration();

/// Tones are 16 and a row of the telephone's table.
enum Tone : std::uint8_t { kSilence = 0, kDial = 16, kBusy = 17, kReorder = 18, kRingBack = 22 };
/// `periods` of 0 play on.
Order tone(std::uint8_t kind, std::uint8_t periods = 0);
/// Cadences are 1 to 16, and 0 stops the ring.
Order ring(std::uint8_t cadence);

enum Volume : std::uint8_t { kRingVolume = 0, kHandsetVolume = 1, kSpeakerVolume = 2 };
Order volume(std::uint8_t kind, std::uint8_t step);

enum LampIndex : std::uint8_t {
  kF01 = 0,
  kSpeakerLamp = 38,
  kHoldLamp = 39,
  kTransferLamp = 40,
  kMessageLamp = 94,
  kBusyLamp = 95,
};
/// 1 to 6 flicker.
enum LampState : std::uint8_t { kDark = 0, kFlash = 3, kLit = 7 };
struct Lamp {
  std::uint8_t index = 0;
  std::uint8_t state = kDark;
  /// 1, 2, or 3 for both.
  std::uint8_t colour = 1;

  bool operator==(const Lamp&) const = default;
};
/// One order in KP, and one a lamp in HXR.
std::vector<Order> lamps(Dialect dialect, const std::vector<Lamp>& settings);

/// The packet time of later calls. It also sets every gain, to about what a telephone starts with.
Order voice_values(int packet_ms, std::uint8_t tos = 0);
/// The telephone sends with `own_key` and receives with `peer_key`, if `voice` asks for SRTP.
Order start_media(Dialect dialect, const Voice& voice, base::Endpoint peer,
                  const SrtpKey& own_key = {}, const SrtpKey& peer_key = {});
Order stop_media();
/// For the voice-quality report.
Order peer_number(std::string_view digits);

}  // namespace order
}  // namespace lab
