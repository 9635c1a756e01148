// The BOOTP layout, as the server reads and writes it.
#include "pform/application/network/dhcp_server/request.h"

#include "port/console.h"

namespace orv::dhcps {
namespace {

using dhcp::kBootReply;
using dhcp::kBootRequest;
using dhcp::kChaddrOffset;
using dhcp::kCiaddrOffset;
using dhcp::kHeaderSize;
using dhcp::kMagicCookie;
using dhcp::Option;

constexpr std::size_t kChaddrSize = 16;
/// No option that begins further in is read.
constexpr std::size_t kWalkLimit = 250;

/// Calls `visit` with each option that lies whole inside the datagram.
template <class Visitor>
void for_each_option(base::Bytes options, Visitor visit) {
  base::ByteReader in(options);
  while (in.remaining() > 0 && in.position() < kWalkLimit) {
    const Option code{in.u8()};
    if (code == Option::end) return;
    if (code == Option::pad) continue;
    const base::Bytes data = in.bytes(in.u8());
    if (in.ok()) visit(code, data);
  }
}

}  // namespace

std::optional<Request> Request::read(base::Bytes datagram) {
  base::ByteReader in(datagram);
  Request request;
  const bool is_request = in.u8() == kBootRequest;
  const std::size_t hardware_size = std::min<std::size_t>(in.skip(1).u8(), kChaddrSize);
  request.ciaddr = base::Ipv4Address(in.seek(kCiaddrOffset).be32());
  request.yiaddr = base::Ipv4Address(in.be32());
  request.mac = {in.seek(kChaddrOffset).array<6>()};
  request.hardware = base::as_text(in.seek(kChaddrOffset).bytes(hardware_size));
  request.header = in.seek(0).bytes(kHeaderSize);
  request.options = in.skip(sizeof kMagicCookie).rest();
  if (!is_request || !in.ok()) return std::nullopt;

  for_each_option(request.options, [&](Option code, base::Bytes data) {
    if (code == Option::message_type && !data.empty()) request.type = dhcp::Type{data[0]};
    if (code == Option::client_identifier) request.client_id = base::as_text(data);
    if (code == Option::requested_address && data.size() >= 4) {
      request.requested = base::Ipv4Address(base::ByteReader(data).be32());
    }
  });
  return request;
}

std::optional<base::Bytes> write_reply(const Request& request, Answer answer,
                                       std::array<base::Ipv4Address, 2> dns_servers,
                                       base::MutableBytes buffer) {
  base::ByteWriter out(buffer);
  base::ByteReader in(request.header);
  out.u8(kBootReply).bytes(in.skip(1).bytes(kCiaddrOffset + 3)).be32(answer.address.value);
  out.bytes(in.skip(4).rest()).be32(kMagicCookie);

  const auto option = [&](Option code, std::uint8_t length) -> base::ByteWriter& {
    return out.u8(static_cast<std::uint8_t>(code)).u8(length);
  };
  option(Option::message_type, 1).u8(static_cast<std::uint8_t>(answer.type));
  option(Option::server_identifier, 4).be32(kServerAddress.value);
  option(Option::subnet_mask, 4).be32(kSubnetMask.value);
  option(Option::lease_time, 4).be32(kLeaseSeconds);
  option(Option::dns_servers, 8).be32(dns_servers[0].value).be32(dns_servers[1].value);
  option(Option::routers, 4).be32(kServerAddress.value);
  out.u8(static_cast<std::uint8_t>(Option::end));
  out.fill(dhcp::kLeastMessage - out.size());
  constexpr std::size_t kOptionsBeyond = dhcp::kLeastMessage - kHeaderSize - sizeof kMagicCookie;
  if (request.options.size() > kOptionsBeyond) out.bytes(request.options.subspan(kOptionsBeyond));
  return out.ok() ? std::optional(out.written()) : std::nullopt;
}

void print_hex(std::string_view bytes, std::size_t width) {
  for (const std::uint8_t byte : base::as_bytes(bytes)) port::printf("%02x", byte);
  for (std::size_t column = 2 * bytes.size(); column < width; ++column) port::printf(" ");
}

void gw_dhcpsPrintDhcpMsg(const Request& request) {
  const auto print_bytes = [](std::string_view bytes) {
    print_hex(bytes, 0);
    port::printf("\n");
  };
  base::ByteReader in(request.header);
  port::printf("DHCP Message fields\n");
  for (const char* field : {"Message type", "Hardware type", "Hardware length", "Hops"}) {
    port::printf("%s: %d\n", field, in.u8());
  }
  port::printf("Transaction id: 0x%08x\n", static_cast<unsigned>(in.be32()));
  for (const char* field : {"Elapsed time", "Flags"}) port::printf("%s: %d\n", field, in.be16());
  for (const char* field : {"ciaddr", "yiaddr", "siaddr", "giaddr"}) {
    port::printf("%s: %s\n", field, base::Ipv4Address(in.be32()).text().c_str());
  }
  port::printf("chaddr: ");
  print_bytes(request.hardware);
  for_each_option(request.options, [&](Option code, base::Bytes data) {
    port::printf("Option Type:%d Length: %d ", static_cast<int>(code),
                 static_cast<int>(data.size()));
    print_bytes(base::as_text(data));
  });
  port::printf("DHCP type: %d\nRequested address: %s\nClient key: ", static_cast<int>(request.type),
               request.requested.value_or(base::Ipv4Address{}).text().c_str());
  print_bytes(request.key());
}

}  // namespace orv::dhcps
