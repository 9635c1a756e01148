// Fixtures for tests of sound: telephones with a tone at the microphone and a recorded earpiece.
#pragma once

#include <functional>
#include <vector>

#include "lab/sound.h"
#include "tests/support/registered.h"

namespace tests {

/// A voice is heard above this level, and silence stays below the next.
inline constexpr double kAudible = -45;
inline constexpr double kSilent = -70;

/// A stretch of the lab's time.
struct Span {
  lab::Time from;
  lab::Time to;
};

/// Runs the lab, and returns the stretch that passed.
inline Span listen(lab::Lab& lab, lab::Time duration) {
  const lab::Time from = lab.now();
  lab.run(duration);
  return {from, lab.now()};
}

/// What a telephone that was powered on at time 0 says and hears.
class Ears {
 public:
  /// `voice_hertz` is the tone at the microphone; 0 leaves it silent.
  Ears(const lab::Lab& lab, lab::TelephoneSetup& setup, const std::string& name, int voice_hertz)
      : earpiece_(setup.earpiece = lab.folder() / (name + "-earpiece.wav")) {
    if (voice_hertz == 0) return;
    setup.mic = lab.folder() / (name + "-mic.wav");
    lab::Sound::tone(voice_hertz, -20).write(setup.mic);
  }

  /// Switches the telephone off, which completes the recording.
  lab::Sound heard(lab::Telephone& phone, Span span) {
    if (phone.is_on()) {
      phone.switch_off();
      recording_ = lab::Sound::read(earpiece_);
    }
    return recording_.between(span.from, span.to);
  }

 private:
  std::filesystem::path earpiece_;
  lab::Sound recording_;
};

/// An RTP or RTCP datagram, with its fields by their offsets in the standard.
struct MediaPacket {
  lab::Time at;
  lab::Octets bytes;

  [[nodiscard]] unsigned u8(std::size_t offset) const { return bytes.at(offset); }
  [[nodiscard]] unsigned be16(std::size_t offset) const {
    return u8(offset) << 8U | u8(offset + 1);
  }
  [[nodiscard]] std::uint32_t be32(std::size_t offset) const {
    return be16(offset) << 16U | be16(offset + 2);
  }
  [[nodiscard]] std::string text(std::size_t offset, std::size_t length) const {
    return std::string(base::as_text(bytes).substr(offset, length));
  }

  [[nodiscard]] unsigned payload_type() const { return u8(1) & 0x7FU; }
  [[nodiscard]] unsigned sequence() const { return be16(2); }
};

/// The datagrams of a capture that an extension sent to one destination.
inline std::vector<MediaPacket> sent_by(const lab::Capture& capture, int extension,
                                        base::Endpoint to) {
  std::vector<MediaPacket> packets;
  for (const lab::SeenFrame& frame : capture.frames()) {
    const auto datagram = lab::read_udp(frame.bytes);
    if (!datagram || datagram->from.address != address_of(extension) || datagram->to != to)
      continue;
    packets.push_back({frame.at, {datagram->payload.begin(), datagram->payload.end()}});
  }
  return packets;
}

/// The far end of a call, which keeps what it is sent and can send the voice back.
class FarEnd {
 public:
  static constexpr std::uint16_t kRtpPort = 20000;
  static constexpr base::Endpoint kPhoneRtp{address_of(201), 9000};
  static constexpr base::Endpoint kPhoneRtcp{address_of(201), 9001};

  FarEnd(lab::Lan& lan, std::uint8_t host) : host_(lan, {192, 168, 100, host}) {}

  [[nodiscard]] base::Endpoint endpoint() const { return rtp_socket_.local(); }
  void send_rtp(base::Bytes packet) { rtp_socket_.send(kPhoneRtp, packet); }
  void send_rtcp(base::Bytes packet) { rtcp_socket_.send(kPhoneRtcp, packet); }
  void echo() {
    on_rtp = [this](const lab::Octets& packet) { send_rtp(packet); };
  }

  std::function<void(const lab::Octets&)> on_rtp;
  std::vector<MediaPacket> rtp;
  std::vector<MediaPacket> rtcp;

 private:
  MediaPacket stamped(const lab::Datagram& datagram) const {
    return {host_.agenda().now(), {datagram.payload.begin(), datagram.payload.end()}};
  }

  lab::IpHost host_;
  lab::UdpSocket rtp_socket_{host_, kRtpPort, [this](const lab::Datagram& datagram) {
                               rtp.push_back(stamped(datagram));
                               if (on_rtp) on_rtp(rtp.back().bytes);
                             }};
  lab::UdpSocket rtcp_socket_{host_, kRtpPort + 1, [this](const lab::Datagram& datagram) {
                                rtcp.push_back(stamped(datagram));
                              }};
};

/// Extension 201, whose server gives only the test's orders. With the handset down a call is
/// hands-free, so that no sidetone brings its own voice to its ear.
class OneVoice : public Registered {
 protected:
  static constexpr int kVoiceHertz = 700;
  static constexpr lab::SrtpKey kKey{7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3, 6};

  explicit OneVoice(lab::Dialect dialect = lab::Dialect::kp, int voice_hertz = kVoiceHertz)
      : Registered({.dialect = dialect, .runs_calls = false}),
        ears_(lab, phone_setup, "phone", voice_hertz) {}

  void SetUp() override {
    Registered::SetUp();
    order(lab::order::voice_values(20));
  }

  /// Both ways use one key, so that the telephone takes its own packets when they come back.
  lab::Order start_media(const FarEnd& peer, const lab::Voice& voice = {}) {
    return lab::order::start_media(server.setup().dialect, voice, peer.endpoint(), kKey, kKey);
  }

  /// Sends an order and listens from that moment.
  Span listen_to(const lab::Order& one, lab::Time duration) {
    server.send(address_of(201), one);
    return listen(lab, duration);
  }

  lab::Sound heard(Span span) { return ears_.heard(phone(), span); }

  FarEnd far_end{lab.lan(), 240};

 private:
  Ears ears_;
};

/// Extensions 201 and 202, each with a voice of its own.
class TwoVoices : public TwoTelephones {
 protected:
  static constexpr int kCallerHertz = 700;
  static constexpr int kCalleeHertz = 1100;

  explicit TwoVoices(lab::Dialect dialect = lab::Dialect::kp)
      : TwoTelephones({.dialect = dialect}) {}

  /// Lets the line settle, and then listens.
  Span talk(lab::Time duration = 500ms) {
    lab.run(500ms);
    return listen(lab, duration);
  }

  /// The level of the other end's voice.
  double caller_heard(Span span) {
    return caller_ears.heard(caller(), span).level_at(kCalleeHertz);
  }
  double callee_heard(Span span) {
    return callee_ears.heard(callee(), span).level_at(kCallerHertz);
  }

  Ears caller_ears{lab, caller_setup, "caller", kCallerHertz};
  Ears callee_ears{lab, callee_setup, "callee", kCalleeHertz};
};

}  // namespace tests
