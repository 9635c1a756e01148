// LCP, CHAP, PAP and IPCP, as far as a well-behaved client needs them.
#include "lab/concentrator/ppp_server.h"

#include <openssl/evp.h>

#include <array>

namespace lab {
namespace {

// One set of numbers serves LCP, IPCP and PAP, since a request, an Ack and a Nak are 1, 2 and 3 in
// all three. CHAP counts differently and has its own below.
enum Code : std::uint8_t {
  kRequest = 1,
  kAck = 2,
  kNak = 3,
  kReject = 4,
  kTerminate = 5,
  kTerminated = 6,
  kEcho = 9,
  kEchoed = 10,
};
enum ChapCode : std::uint8_t { kChallenge = 1, kResponse, kSuccess, kFailure };
enum LinkOption : std::uint8_t { kMru = 1, kLogin = 3, kMagic = 5 };
enum IpOption : std::uint8_t { kAddress = 3, kPrimaryDns = 129, kSecondaryDns = 131 };

// The id of each request and challenge that starts here. The CHAP digest covers it, so the
// challenge and on_chap must use the same one.
constexpr std::uint8_t kOwnId = 0x40;
constexpr std::uint8_t kMd5 = 5;
// Code, id and a two-byte length, which counts these four bytes too.
constexpr std::size_t kMessageHeader = 4;
constexpr std::size_t kIpSourceAt = 12;
constexpr std::array<std::uint8_t, 4> kOwnMagic{0x1A, 0xB0, 0x1A, 0xB0};
constexpr std::string_view kChallengeValue = "who goes there?";

void add_address(Frame& options, std::uint8_t type, base::Ipv4Address address) {
  // The 6 is the length of the whole option: type, length and four octets.
  options.insert(options.end(),
                 {type, 6, address.octet(0), address.octet(1), address.octet(2), address.octet(3)});
}

std::array<std::uint8_t, 16> md5(const std::string& text) {
  std::array<std::uint8_t, 16> digest{};
  EVP_Digest(text.data(), text.size(), digest.data(), nullptr, EVP_md5(), nullptr);
  return digest;
}

}  // namespace

PppServer::PppServer(ConcentratorSetup setup, base::Ipv4Address client_address, Sender sender)
    : setup_(std::move(setup)), client_address_(client_address), sender_(std::move(sender)) {}

// IP packets go back to the caller; everything else is negotiation, which is answered through
// sender_ and returns nothing. The stages open in turn: login after LCP is agreed both ways, IPCP
// after login, IP after IPCP is agreed both ways.
std::optional<base::Bytes> PppServer::receive(base::Bytes data) {
  base::ByteReader reader(data);
  const std::uint16_t protocol = reader.be16();
  if (protocol == kPppIp) {
    const base::Bytes packet = reader.rest();
    const base::Ipv4Address source(base::ByteReader(packet).seek(kIpSourceAt).be32());
    const bool passes = is_open() && source == client_address_ && packet.size() <= setup_.mru;
    return passes ? std::optional(packet) : std::nullopt;
  }
  // Braces evaluate from left to right, so code, id and length are read in wire order. A length of
  // 10 leaves a body of 6.
  const Message message{reader.u8(), reader.u8(), reader.bytes(reader.be16() - kMessageHeader)};
  if (!reader.ok()) return std::nullopt;
  if (protocol == kPppLcp) on_lcp(message);
  if (protocol == kPppChap && lcp_.is_done() && setup_.login == PppLogin::chap) on_chap(message);
  if (protocol == kPppPap && lcp_.is_done() && setup_.login == PppLogin::pap) on_pap(message);
  if (protocol == kPppIpcp && logged_in_) on_ipcp(message);
  return std::nullopt;
}

void PppServer::send(std::uint16_t protocol, base::Bytes packet) const {
  Frame data(2 + packet.size());
  base::ByteWriter(data).be16(protocol).bytes(packet);
  sender_(data);
}

void PppServer::send_ip(base::Bytes packet) const {
  if (packet.size() <= setup_.mru) send(kPppIp, packet);
}

void PppServer::on_lcp(const Message& message) {
  if (message.code == kRequest) {
    // A new request restarts the whole link, so login and addresses must be agreed again. The
    // client's options are taken as they come, hence given is already true.
    lcp_ = {.given = true};
    ipcp_ = {};
    logged_in_ = false;
    // In this order, or a client that is open after the Ack would begin again.
    say(kPppLcp, {kRequest, kOwnId, link_options()});
    say(kPppLcp, {kAck, message.id, message.body});
  } else if (message.code == kAck && std::ranges::equal(message.body, link_options())) {
    // An Ack counts only if it repeats our options byte for byte.
    lcp_.taken = true;
    // The value is preceded by its length in one byte, here 15. The name "lab" follows it in the
    // message.
    const std::string challenge = char{kChallengeValue.size()} + std::string(kChallengeValue);
    if (setup_.login == PppLogin::chap) {
      say(kPppChap, {kChallenge, kOwnId, base::as_bytes(challenge + "lab")});
    }
  } else if (message.code == kEcho) {
    say(kPppLcp, {kEchoed, message.id, kOwnMagic});
  } else if (message.code == kTerminate) {
    say(kPppLcp, {kTerminated, message.id, {}});
    ended_ = true;
  }
}

void PppServer::on_chap(const Message& message) {
  if (message.code != kResponse) return;
  base::ByteReader reader(message.body);
  const base::Bytes value = reader.bytes(reader.u8());
  // CHAP hashes the id, the password and the challenge in just this order. The length byte and the
  // name are not part of it.
  const auto expected = md5(char{kOwnId} + setup_.password + std::string(kChallengeValue));
  const bool right =
      std::ranges::equal(value, expected) && base::as_text(reader.rest()) == setup_.user;
  judge_login(kPppChap, {right ? kSuccess : kFailure, message.id, {}}, right);
}

void PppServer::on_pap(const Message& message) {
  // A PAP verdict carries the length of its text, so even an empty text needs this zero byte.
  constexpr std::array<std::uint8_t, 1> kNoText{0};
  if (message.code != kRequest) return;
  base::ByteReader reader(message.body);
  const std::string_view user = base::as_text(reader.bytes(reader.u8()));
  const std::string_view password = base::as_text(reader.bytes(reader.u8()));
  const bool right = reader.ok() && user == setup_.user && password == setup_.password;
  judge_login(kPppPap, {right ? kAck : kNak, message.id, kNoText}, right);
}

// The verdict is sent first, so the client hears of a failure before the link counts as ended.
void PppServer::judge_login(std::uint16_t protocol, const Message& verdict, bool right) {
  say(protocol, verdict);
  logged_in_ = right;
  ended_ = !right;
}

void PppServer::on_ipcp(const Message& message) {
  if (message.code == kAck) ipcp_.taken = true;
  if (message.code != kRequest) return;
  // on_lcp clears this, so our own address is asked for again after each restart, and with every
  // client request until it is acknowledged.
  if (!ipcp_.taken) {
    Frame own;
    add_address(own, kAddress, setup_.address);
    say(kPppIpcp, {kRequest, kOwnId, own});
  }
  answer_addresses(message);
}

void PppServer::answer_addresses(const Message& request) {
  Frame rejected;
  Frame corrected;
  for (base::ByteReader reader(request.body); reader.remaining() != 0;) {
    const std::uint8_t type = reader.u8();
    const base::Ipv4Address asked(reader.skip(1).be32());
    if (address_for(type).is_any()) {
      add_address(rejected, type, asked);
    } else if (asked != address_for(type)) {
      add_address(corrected, type, address_for(type));
    }
  }
  ipcp_.given = rejected.empty() && corrected.empty();
  // Only one answer goes out per request. A reject comes before any correction, which then waits
  // for the client's next request.
  if (!rejected.empty()) return say(kPppIpcp, {kReject, request.id, rejected});
  if (!corrected.empty()) return say(kPppIpcp, {kNak, request.id, corrected});
  say(kPppIpcp, {kAck, request.id, request.body});
}

void PppServer::say(std::uint16_t protocol, const Message& message) const {
  Frame packet(kMessageHeader + message.body.size());
  base::ByteWriter writer(packet);
  writer.u8(message.code).u8(message.id).be16(static_cast<std::uint16_t>(packet.size()));
  writer.bytes(message.body);
  send(protocol, packet);
}

Frame PppServer::link_options() const {
  std::array<std::uint8_t, 16> buffer{};
  base::ByteWriter writer(buffer);
  // MRU takes 4 bytes, the magic number 6, and the login 5 for CHAP or 4 for PAP. That makes 15 at
  // most, within the buffer of 16; a further option needs a larger one.
  writer.u8(kMru).u8(4).be16(setup_.mru).u8(kMagic).u8(6).bytes(kOwnMagic).u8(kLogin);
  if (setup_.login == PppLogin::chap) {
    writer.u8(5).be16(kPppChap).u8(kMd5);
  } else {
    writer.u8(4).be16(kPppPap);
  }
  return {writer.written().begin(), writer.written().end()};
}

base::Ipv4Address PppServer::address_for(std::uint8_t option) const {
  if (option == kAddress) return client_address_;
  if (option == kPrimaryDns) return setup_.primary_dns;
  return option == kSecondaryDns ? setup_.secondary_dns : base::Ipv4Address();
}

}  // namespace lab
