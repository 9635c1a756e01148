// The packets of CHAP and PAP.
#include "host/net/ppp/login.h"

#include <openssl/evp.h>

namespace host::ppp {
namespace {

struct Codes {
  std::uint8_t proof;
  std::uint8_t accepted;
  std::uint8_t refused;
};

constexpr std::uint8_t kChapChallenge = 1;

constexpr Codes codes_of(Protocol protocol) {
  return protocol == Protocol::chap ? Codes{2, 3, 4} : Codes{1, 2, 3};
}

void append_counted(Buffer& buffer, base::Bytes field) {
  const auto size = static_cast<std::uint8_t>(std::min<std::size_t>(field.size(), UINT8_MAX));
  buffer.push_back(size);
  append(buffer, field.first(size));
}

std::array<std::uint8_t, 16> md5(base::Bytes bytes) {
  std::array<std::uint8_t, 16> digest{};
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_md5(), nullptr) != 1) {
    panic("the host has no MD5");
  }
  return digest;
}

}  // namespace

Login::Login(Line& line, Protocol protocol)
    : line_(line),
      protocol_(protocol),
      account_(line.settings.accounts[protocol]),
      due_(line.now + kRestartTime) {
  if (protocol == Protocol::none) conclude(State::accepted);
  if (protocol != Protocol::pap) return;
  append_counted(proof_, base::as_bytes(account_.user));
  append_counted(proof_, base::as_bytes(account_.password));
  send_proof();
}

void Login::receive(const ControlPacket& packet) {
  if (protocol_ == Protocol::chap && packet.code == kChapChallenge) return answer_challenge(packet);
  if (state_ == State::unasked || packet.id != id_) return;
  if (packet.code == codes_of(protocol_).accepted) conclude(State::accepted);
  if (packet.code == codes_of(protocol_).refused) conclude(State::refused);
}

void Login::time_out() {
  if (--waits_left_ == 0) return conclude(State::unanswered);
  due_ = line_.now + kRestartTime;
  if (state_ == State::sent) send_proof();
}

void Login::answer_challenge(const ControlPacket& challenge) {
  base::ByteReader in(challenge.data);
  const base::Bytes value = in.bytes(in.u8());
  if (value.empty()) return;

  Buffer hashed{challenge.id};
  append(hashed, base::as_bytes(account_.password));
  append(hashed, value);
  id_ = challenge.id;
  proof_.clear();
  append_counted(proof_, md5(hashed));
  append(proof_, base::as_bytes(account_.user));
  send_proof();
}

void Login::send_proof() {
  if (protocol_ == Protocol::pap) ++id_;
  if (state_ == State::unasked) state_ = State::sent;
  line_.send_control(protocol_, {codes_of(protocol_).proof, id_, proof_});
}

void Login::conclude(State verdict) {
  state_ = verdict;
  due_ = kNever;
}

}  // namespace host::ppp
