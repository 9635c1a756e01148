// An access concentrator's frames. Each piece is one from its type on; an empty one lets time pass.
#include "host/net/ppp/client.h"
#include "tests/fuzz/target.h"

namespace tests::fuzz {
namespace {

using namespace std::chrono_literals;
using namespace host::ppp;

constexpr base::MacAddress kOwn{{2, 0, 0, 0, 0, 1}};
constexpr base::MacAddress kPeer{{2, 0, 0, 0, 0, 2}};

class Pppoe : public Target {
  bool try_input(base::Bytes input) override {
    // The seeds repeat the client's Host-Uniq and magic number.
    host::seed_random(1);
    const Settings settings{
        .echo_interval = 10s,
        .logins = {Protocol::chap, Protocol::pap},
        .accounts = {{Protocol::chap, {"me", "pw"}}, {Protocol::pap, {"me", "pw"}}}};
    const auto transmit = [](base::Bytes frame) {
      require(PppoeFrame::parse(frame).has_value(), "the client sends sound frames");
    };
    host::Time now{};
    Client client(settings, kOwn, transmit, now);
    client.time_out(now);

    bool has_opened = false;
    for (const Piece& piece : pieces_of(input)) {
      Buffer bytes(2 * kOwn.bytes.size() + piece.size());
      base::ByteWriter(bytes).bytes(kOwn.bytes).bytes(kPeer.bytes).bytes(piece);
      if (const auto frame = PppoeFrame::parse(bytes)) {
        if (const auto packet = client.receive(*frame, now)) client.send_ipv4(*packet);
      }
      if (piece.empty() && client.due() != kNever) client.time_out(now = client.due());
      has_opened = has_opened || client.link();
    }
    client.close();
    return has_opened;
  }
};

const Listed<Pppoe> kPppoe("pppoe");

}  // namespace
}  // namespace tests::fuzz
