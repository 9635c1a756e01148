// A switch's 802.1X frames. Each piece is one, from its EAPOL header on.
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

constexpr std::uint16_t kEtherEapol = 0x888E;
constexpr base::MacAddress kPortAccessGroup{{0x01, 0x80, 0xC2, 0, 0, 3}};

class Eapol : public WholeTelephone {
 public:
  Eapol() {
    start_registered({{"8021X_ENABLE", "1"}, {"8021X_ID", "desk"}, {"8021X_PWD", "sesame"}});
  }

 private:
  void feed(base::Bytes input) override {
    for (const Piece& piece : pieces_of(input)) {
      // Not by `lab::to_frame`, whose padding would hide a frame that is cut short.
      lab::Frame frame(14 + piece.size());
      base::ByteWriter out(frame);
      out.bytes(kPortAccessGroup.bytes).bytes(server_host.mac().bytes).be16(kEtherEapol);
      out.bytes(piece);
      authenticator_.send(frame);
      run(10ms);
    }
  }
  bool understood() override { return has_responded_; }
  bool can_go_on() override { return true; }

  void hear(base::Bytes bytes) {
    constexpr std::uint8_t kEapResponse = 2;
    const auto frame = lab::read_ethernet(bytes);
    if (!frame || frame->type != kEtherEapol) return;
    if (base::ByteReader(frame->payload).skip(4).u8() == kEapResponse) has_responded_ = true;
  }

  bool has_responded_ = false;
  lab::Plug authenticator_{lan, [this](base::Bytes frame) { hear(frame); }};
};

const Listed<Eapol> kEapol("eapol");

}  // namespace
}  // namespace tests::fuzz
