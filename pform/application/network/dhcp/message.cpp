// The layout of DHCP messages, and the walk through their options.
#include "pform/application/network/dhcp/message.h"

#include <algorithm>

namespace orv::dhcp {
namespace {

using base::ByteWriter;
using base::Ipv4Address;

constexpr std::uint8_t kEthernet = 1;

constexpr std::size_t kXidOffset = 4;
constexpr std::size_t kYiaddrOffset = 16;
constexpr std::size_t kFileOffset = 108;
constexpr std::size_t kFileSize = 128;
constexpr std::size_t kOptionsOffset = kHeaderSize + sizeof kMagicCookie;
/// No option begins this far into the options.
constexpr std::size_t kWalkLimit = 508;

constexpr std::string_view kHostName = "voipdev";
constexpr std::array<std::uint8_t, 12> kWantedOptions = {1, 15, 3,  6,   66, 67,
                                                         2, 4,  33, 249, 43, 128};

/// The lengths that RFC 2132 fixes, by code; 0 where an option states its own.
constexpr auto OptLen = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (const std::size_t code : {1, 2, 24, 28, 32, 35, 38, 50, 51, 54, 58, 59}) lengths[code] = 4;
  for (const std::size_t code : {13, 22, 26, 57}) lengths[code] = 2;
  for (const std::size_t code : {19, 20, 23, 27, 29, 30, 31, 34, 36, 37, 39, 46, 52, 53})
    lengths[code] = 1;
  return lengths;
}();

constexpr std::array kAddressLists = {Option::routers, Option::time_servers, Option::dns_servers,
                                      Option::call_server};

/// Writes the header, and then options one by one.
class QueryWriter {
 public:
  QueryWriter(Query& query, Type type, Ipv4Address ciaddr) : mac_(query.mac), writer_(query.bytes) {
    const auto mac_size = static_cast<std::uint8_t>(mac_.bytes.size());
    writer_.u8(kBootRequest).u8(kEthernet).u8(mac_size).u8(0).be32(query.xid);
    writer_.be16(0).be16(0).be32(ciaddr.value);
    writer_.fill(kChaddrOffset - writer_.size()).bytes(mac_.bytes);
    writer_.fill(kHeaderSize - writer_.size()).be32(kMagicCookie);
    begin(Option::message_type, 1).u8(static_cast<std::uint8_t>(type));
  }

  ByteWriter& begin(Option option, std::size_t length) {
    return writer_.u8(static_cast<std::uint8_t>(option)).u8(static_cast<std::uint8_t>(length));
  }

  void address(Option option, Ipv4Address value) { begin(option, 4).be32(value.value); }

  void client_identifier() {
    begin(Option::client_identifier, 1 + mac_.bytes.size()).u8(kEthernet).bytes(mac_.bytes);
  }

  void names_and_wishes() {
    begin(Option::host_name, kHostName.size()).text(kHostName);
    begin(Option::vendor_specific, kVendorTag.size()).text(kVendorTag);
    begin(Option::parameter_list, kWantedOptions.size()).bytes(kWantedOptions);
  }

  void end() { writer_.u8(static_cast<std::uint8_t>(Option::end)); }

 private:
  base::MacAddress mac_;
  ByteWriter writer_;
};

}  // namespace

Query mkDhcpDiscoverMsg(base::MacAddress mac, std::uint32_t xid) {
  Query query{xid, mac};
  QueryWriter writer(query, Type::discover, {});
  writer.begin(Option::auto_configure, 1).u8(1);
  writer.client_identifier();
  writer.names_and_wishes();
  writer.end();
  return query;
}

Query mkDhcpRequestMsg(base::MacAddress mac, std::uint32_t xid, Ipv4Address address,
                       std::optional<Ipv4Address> server) {
  Query query{xid, mac};
  QueryWriter writer(query, Type::request, server ? Ipv4Address() : address);
  writer.client_identifier();
  if (server) {
    writer.address(Option::requested_address, address);
    writer.address(Option::server_identifier, *server);
  }
  writer.names_and_wishes();
  writer.end();
  return query;
}

Query mkDhcpReleaseMsg(base::MacAddress mac, std::uint32_t xid, Ipv4Address address,
                       Ipv4Address server) {
  Query query{xid, mac};
  QueryWriter writer(query, Type::release, address);
  writer.address(Option::server_identifier, server);
  writer.end();
  return query;
}

std::optional<Reply> Reply::to(const Query& query, base::Bytes datagram) {
  base::ByteReader reader(datagram);
  const bool is_ours = reader.u8() == kBootReply && reader.seek(kXidOffset).be32() == query.xid &&
                       reader.seek(kChaddrOffset).array<6>() == query.mac.bytes;
  Reply reply;
  reply.yiaddr_ = Ipv4Address(reader.seek(kYiaddrOffset).be32());
  reply.siaddr_ = Ipv4Address(reader.be32());
  reply.file_ = reader.seek(kFileOffset).text(kFileSize);
  reply.options_ = reader.seek(kOptionsOffset).rest();
  if (!is_ours || !reader.ok()) return std::nullopt;
  return reply;
}

std::optional<base::Bytes> Reply::option(Option wanted) const {
  const bool is_list = std::ranges::find(kAddressLists, wanted) != kAddressLists.end();
  std::optional<base::Bytes> found;
  base::ByteReader reader(options_);
  while (reader.remaining() > 0 && reader.position() < kWalkLimit) {
    const std::uint8_t code = reader.u8();
    if (Option{code} == Option::end) break;
    if (Option{code} == Option::pad) continue;
    const std::uint8_t stated = reader.u8();
    const base::Bytes data = reader.bytes(OptLen[code] != 0 ? OptLen[code] : stated);
    // An option of fixed length is read at that length, whatever its length byte says.
    const bool is_sound = reader.ok() && (!is_list || stated % 4 == 0);
    if (Option{code} == wanted && is_sound) found = data;
  }
  return found;
}

std::optional<std::uint32_t> Reply::number(Option wanted) const {
  base::ByteReader reader(option(wanted).value_or(base::Bytes()));
  const std::uint32_t value = reader.be32();
  return reader.ok() ? std::optional(value) : std::nullopt;
}

std::optional<Ipv4Address> Reply::address(Option wanted) const {
  const auto value = number(wanted);
  return value ? std::optional(Ipv4Address(*value)) : std::nullopt;
}

std::optional<std::string_view> Reply::text(Option wanted) const {
  const auto data = option(wanted);
  return data ? std::optional(base::ByteReader(*data).text(data->size())) : std::nullopt;
}

std::optional<Type> Reply::type() const {
  const auto data = option(Option::message_type);
  return data ? std::optional(Type{data->front()}) : std::nullopt;
}

std::optional<std::string_view> Reply::boot_file() const {
  return file_.empty() ? text(Option::boot_file_name) : file_;
}

}  // namespace orv::dhcp
