// The signalling protocol's header.
#include "lab/call_server/wire.h"

#include "base/bytes.h"

namespace lab {
namespace {

// Translates between datagrams and the server's `Order` and `Report`, which share a 12-byte header
// with the payload behind it.
constexpr std::uint16_t kMagic = 0x7E80;
constexpr std::size_t kHeaderBytes = 12;
constexpr std::uint8_t kHxrSystem = 0x8B;

}  // namespace

Octets to_datagram(const Order& order) {
  Octets datagram(kHeaderBytes + order.payload.size());
  base::ByteWriter out(datagram);
  // The length counts the header too, so a payload of 2 bytes gives 14.
  out.be16(kMagic).be16(0).be16(static_cast<std::uint16_t>(datagram.size())).be16(0);
  out.u8(order.header_class).u8(order.header_code).u8(order.family).u8(order.id);
  out.bytes(order.payload);
  return datagram;
}

std::uint16_t Report::handle() const {
  return base::ByteReader(header).seek(2).be16();
}

Dialect Report::dialect() const {
  return base::ByteReader(header).seek(7).u8() == kHxrSystem ? Dialect::hxr : Dialect::kp;
}

std::optional<Report> read_report(const Datagram& datagram, Time at) {
  base::ByteReader in(datagram.payload);
  const std::uint16_t magic = in.be16();
  const std::uint16_t length = in.skip(2).be16();
  const base::Bytes header = in.seek(0).bytes(kHeaderBytes);
  const base::Bytes payload = in.rest();
  // Short input is caught here, once, after all the reads. The length must match exactly, and an
  // accepted report has a full 12-byte header, which `handle`, `dialect` and `id` rely on.
  if (!in.ok() || magic != kMagic || length != datagram.payload.size()) return std::nullopt;
  // Header and payload are copied, so the report can outlive the datagram.
  return Report{.at = at,
                .from = datagram.from,
                .to = datagram.to,
                .tos = datagram.tos,
                .header = {header.begin(), header.end()},
                .payload = {payload.begin(), payload.end()}};
}

}  // namespace lab
