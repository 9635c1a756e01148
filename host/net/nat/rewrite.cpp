// The fields of IP, TCP, UDP and ICMP that translation touches.
#include "host/net/nat/rewrite.h"

#include <algorithm>

#include "base/checksum.h"
#include "host/net/stack/ipv4_packet.h"

namespace host::net::nat {
namespace {

constexpr std::size_t kFragmentField = 6;
constexpr std::size_t kTtlField = 8;
constexpr std::size_t kHeaderSumField = 10;
constexpr std::size_t kSourceField = 12;
constexpr std::size_t kDestinationField = 16;
constexpr unsigned kFragmentOffsetMask = 0x1FFF;
/// All of UDP's and ICMP's header, and as much of TCP's as an error must quote.
constexpr std::size_t kLeastTransport = 8;

constexpr std::size_t kEchoIdentifier = 4;
enum IcmpType : std::uint8_t {
  kEchoReply = 0,
  kUnreachable = 3,
  kEchoRequest = 8,
  kTimeExceeded = 11,
  kParameterProblem = 12,
};

std::uint16_t word_at(base::Bytes bytes, std::size_t offset) {
  return base::ByteReader(bytes).seek(offset).be16();
}

void put_word(base::MutableBytes bytes, std::size_t offset, std::uint16_t value) {
  base::ByteWriter out(bytes);
  out.reserve(offset);
  out.be16(value);
}

std::size_t address_field(End which) {
  return which == End::source ? kSourceField : kDestinationField;
}

}  // namespace

std::optional<PacketView> PacketView::of(base::MutableBytes bytes) {
  base::ByteReader in(bytes);
  const std::size_t header_size = std::size_t{in.u8() & 0xFU} * 4;
  const bool is_first = (in.seek(kFragmentField).be16() & kFragmentOffsetMask) == 0;
  const Protocol protocol{in.skip(1).u8()};
  const bool known =
      protocol == Protocol::icmp || protocol == Protocol::tcp || protocol == Protocol::udp;
  const bool whole = header_size >= kIpv4HeaderSize && in.seek(header_size + kLeastTransport).ok();
  if (!is_first || !known || !whole) return std::nullopt;
  return PacketView(bytes, header_size, protocol);
}

bool PacketView::is_echo(End asker) const {
  return protocol_ == Protocol::icmp &&
         transport()[0] == (asker == End::source ? kEchoRequest : kEchoReply);
}

bool PacketView::is_icmp_error() const {
  const std::uint8_t type = transport()[0];
  return protocol_ == Protocol::icmp &&
         (type == kUnreachable || type == kTimeExceeded || type == kParameterProblem);
}

std::optional<PacketView> PacketView::quoted() const {
  return is_icmp_error() ? of(transport().subspan(kLeastTransport)) : std::nullopt;
}

std::optional<std::size_t> PacketView::port_offset(End which) const {
  if (protocol_ != Protocol::icmp) return which == End::source ? 0 : 2;
  return is_echo(which) ? std::optional(kEchoIdentifier) : std::nullopt;
}

base::Endpoint PacketView::end(End which) const {
  const auto offset = port_offset(which);
  return {base::Ipv4Address(base::ByteReader(bytes_).seek(address_field(which)).be32()),
          offset ? word_at(transport(), *offset) : std::uint16_t{0}};
}

void PacketView::set_end(End which, base::Endpoint to) const {
  std::size_t field = address_field(which);
  for (const std::uint32_t half : {to.address.value >> 16U, to.address.value}) {
    const auto word = static_cast<std::uint16_t>(half);
    // The addresses count in the sums of TCP and UDP, but not in ICMP's.
    const std::uint16_t before = word_at(bytes_, field);
    put_word(bytes_, field, word);
    if (protocol_ != Protocol::icmp) account_for(before, word);
    field += 2;
  }
  sum_header();
  if (const auto offset = port_offset(which)) set16(*offset, to.port);
}

void PacketView::set16(std::size_t offset, std::uint16_t value) const {
  // A field at an odd offset counts in the sum with its bytes swapped.
  const auto as_summed = [&](std::uint16_t word) {
    return offset % 2 == 0 ? word : static_cast<std::uint16_t>(word << 8U | word >> 8U);
  };
  const std::uint16_t before = word_at(transport(), offset);
  put_word(transport(), offset, value);
  account_for(as_summed(before), as_summed(value));
}

void PacketView::set32(std::size_t offset, std::uint32_t value) const {
  set16(offset, static_cast<std::uint16_t>(value >> 16U));
  set16(offset + 2, static_cast<std::uint16_t>(value));
}

bool PacketView::count_hop() const {
  if (bytes_[kTtlField] <= 1) return false;
  --bytes_[kTtlField];
  sum_header();
  return true;
}

base::MutableBytes PacketView::checksum_field() const {
  const std::size_t offset = protocol_ == Protocol::tcp ? 16 : protocol_ == Protocol::udp ? 6 : 2;
  return offset + 2 <= transport().size() ? transport().subspan(offset, 2) : base::MutableBytes{};
}

// RFC 1624. A sum that was wrong stays wrong, so damage is not hidden from the receiver.
void PacketView::account_for(std::uint16_t before, std::uint16_t after) const {
  const base::MutableBytes field = checksum_field();
  // A quoted TCP header may end before its checksum.
  if (field.empty()) return;
  const std::uint16_t old_sum = word_at(field, 0);
  // To UDP, 0 means that there is no sum.
  if (protocol_ == Protocol::udp && old_sum == 0) return;
  std::uint16_t sum = base::internet_checksum({}, (old_sum ^ 0xFFFFU) + (before ^ 0xFFFFU) + after);
  // Ones' complement has two zeros. An update that comes to zero always comes to -0, whose
  // complement is 0x0000; but words that are all 0 sum to +0, and their checksum is 0xFFFF. With a
  // pseudo-header, TCP and UDP never have all words 0; ICMP can.
  if (sum == 0 && protocol_ == Protocol::icmp && is_all_zero_but_sum()) sum = 0xFFFF;
  put_word(field, 0, protocol_ == Protocol::udp && sum == 0 ? 0xFFFF : sum);
}

bool PacketView::is_all_zero_but_sum() const {
  const base::MutableBytes field = checksum_field();
  const auto zero = [](std::uint8_t byte) { return byte == 0; };
  const base::MutableBytes data = transport();
  const auto field_at = static_cast<std::size_t>(field.data() - data.data());
  return std::ranges::all_of(data.first(field_at), zero) &&
         std::ranges::all_of(data.subspan(field_at + field.size()), zero);
}

std::uint16_t PacketView::transport_sum() const {
  std::uint32_t pseudo_header = 0;
  if (protocol_ != Protocol::icmp) {
    pseudo_header = static_cast<std::uint32_t>(protocol_) + transport().size();
    for (std::size_t field = kSourceField; field < kIpv4HeaderSize; field += 2) {
      pseudo_header += word_at(bytes_, field);
    }
  }
  return base::internet_checksum(transport(), pseudo_header);
}

void PacketView::sum_again() const {
  put_word(checksum_field(), 0, 0);
  put_word(checksum_field(), 0, transport_sum());
}

void PacketView::sum_header() const {
  put_word(bytes_, kHeaderSumField, 0);
  put_word(bytes_, kHeaderSumField, base::internet_checksum(bytes_.first(header_size_)));
}

}  // namespace host::net::nat
