// Datagrams from the call server, and from the far end of a call. Each piece is one.
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

class Orders : public WholeTelephone {
 public:
  explicit Orders(lab::Dialect dialect) : WholeTelephone(dialect) {
    start_registered();
    server.forget_reports();
  }

 private:
  void feed(base::Bytes input) override {
    for (const Piece& datagram : pieces_of(input)) {
      server.send_bytes(kPhone, datagram);
      run(40ms);
    }
    run(150ms);
    server.send(kPhone, lab::order::stop_media());
  }
  bool can_go_on() override {
    const auto is_registered = [this] { return shown.find("Still here") != std::string::npos; };
    server.send(kPhone, lab::order::show("Still here"));
    return run_until(is_registered, 200ms) && server.reports(lab::kRegistrationRequest).empty();
  }
  bool understood() override { return shown.find("Heard") != std::string::npos; }
};

/// The telephone has just asked to register, and does not yet know the dialect.
class Registration : public WholeTelephone {
 public:
  Registration() {
    server.fall_silent();
    power_on();
    require(run_until([this] { return !server.reports().empty(); }, 60s), "it asks to register");
  }

 private:
  void feed(base::Bytes input) override {
    std::vector<Piece> answers = pieces_of(input);
    answers.resize(std::min<std::size_t>(answers.size(), 3));
    for (const Piece& answer : answers) {
      server.send_bytes(kPhone, answer);
      run(2500ms);  // It shows the dialect for 2 s.
    }
  }
  bool understood() override { return shown.find("Heard") != std::string::npos; }
};

/// The first byte chooses the codec and SRTP. RTCP is told from RTP as RFC 5761 does it.
class Media : public WholeTelephone {
 public:
  Media() { start_registered(); }

 private:
  void feed(base::Bytes input) override {
    base::ByteReader in(input);
    const std::uint8_t choice = in.u8();
    const lab::Voice voice{.codec = static_cast<lab::Codec>(choice % 3),
                           .srtp = choice / 3 == 1 ? lab::Srtp::tag80 : lab::Srtp::off,
                           .monitor = monitor_.local()};
    server.send(kPhone, lab::order::start_media(lab::Dialect::kp, voice, rtp_.local()));
    require(run_until([this] { return is_talking_; }, 2s), "the call begins");
    for (const Piece& packet : pieces_of(in.rest())) {
      const std::uint8_t type = base::ByteReader(packet).skip(1).u8();
      if (type >= 192 && type <= 223) {
        rtcp_.send({kPhone, lab::kMediaPort + 1}, packet);
      } else {
        rtp_.send({kPhone, lab::kMediaPort}, packet);
      }
      run(20ms);
    }
    run(100ms);
  }
  bool can_go_on() override {
    server.send(kPhone, lab::order::stop_media());
    run(200ms);
    is_talking_ = false;
    return true;
  }
  bool understood() override { return has_reported_; }

  bool is_talking_ = false;
  bool has_reported_ = false;
  lab::IpHost far_end_{lan, {192, 168, 100, 22}};
  lab::UdpSocket rtp_{far_end_, lab::kMediaPort, [this](const auto&) { is_talking_ = true; }};
  lab::UdpSocket rtcp_{far_end_, lab::kMediaPort + 1, [](const auto&) {}};
  lab::UdpSocket monitor_{far_end_, 0, [this](const auto&) { has_reported_ = true; }};
};

const Listed<Orders, lab::Dialect::kp> kKp("signalling_kp");
const Listed<Orders, lab::Dialect::hxr> kHxr("signalling_hxr");
const Listed<Registration> kRegistration("registration");
const Listed<Media> kMedia("rtp_rtcp");

}  // namespace
}  // namespace tests::fuzz
