// The DNS resolver. libresolv codes the names and takes the answers apart.
#include "port/resolver.h"

#include <arpa/nameser.h>
#include <resolv.h>

#include "host/net/clients/deadline.h"
#include "host/net/net_task.h"
#include "port/random.h"

namespace port {
namespace {

constexpr std::chrono::seconds kPatience{3};
constexpr int kRounds = 2;
constexpr std::uint16_t kRecursionDesired = 0x0100;
constexpr std::uint16_t kIsResponse = 0x8000;

using Packet = std::array<std::uint8_t, NS_PACKETSZ>;

std::optional<ResolverParams> settings;

/// Empty for a name that DNS cannot carry.
base::Bytes write_query(Packet& packet, const HostName& name, ns_type type) {
  std::array<std::uint8_t, NS_MAXCDNAME> coded{};
  const int size = dn_comp(name.c_str(), coded.data(), coded.size(), nullptr, nullptr);
  if (size < 0) return {};
  base::ByteWriter out(packet);
  random_bytes(out.reserve(2));
  out.be16(kRecursionDesired).be16(1).fill(6);
  out.bytes(base::Bytes(coded).first(static_cast<std::size_t>(size))).be16(type).be16(ns_c_in);
  return out.written();
}

/// An answer has the query's number and repeats its question.
bool answers(base::Bytes reply, base::Bytes query) {
  base::ByteReader in(reply);
  const base::Bytes question = query.subspan(NS_HFIXEDSZ);
  return in.be16() == base::ByteReader(query).be16() && (in.be16() & kIsResponse) != 0 &&
         base::equal_ignoring_case(base::as_text(in.seek(NS_HFIXEDSZ).bytes(question.size())),
                                   base::as_text(question));
}

/// Empty when the server does not answer in time.
base::Bytes ask(base::Ipv4Address server, base::Bytes query, Packet& buffer) {
  const base::Endpoint to{server, NS_DEFAULTPORT};
  const ScopedSocket udp(SocketType::udp);
  if (sendto(udp, query, to) == ERROR) return {};
  const host::net::Deadline deadline(kPatience);
  while (deadline.await(udp)) {
    base::Endpoint from;
    const int size = std::max(recvfrom(udp, buffer, &from), 0);
    const base::Bytes reply = base::Bytes(buffer).first(static_cast<std::size_t>(size));
    if (from == to && answers(reply, query)) return reply;
  }
  return {};
}

/// An address record fills in both fields of the entry, and a pointer record only the name.
std::optional<HostEntry> first_record(ns_msg& message, ns_type type) {
  ns_rr record{};
  for (int index = 0; ns_parserr(&message, ns_s_an, index, &record) == 0; ++index) {
    if (record.type != type || record.rr_class != ns_c_in) continue;
    if (type == ns_t_a && record.rdlength == NS_INADDRSZ) {
      base::ByteReader data({record.rdata, record.rdlength});
      return HostEntry{record.name, base::Ipv4Address(data.be32())};
    }
    std::array<char, NS_MAXDNAME> name{};
    if (type == ns_t_ptr && dn_expand(ns_msg_base(message), ns_msg_end(message), record.rdata,
                                      name.data(), name.size()) > 0) {
      return HostEntry{name.data(), {}};
    }
  }
  return std::nullopt;
}

std::optional<HostEntry> look_up(const HostName& name, ns_type type) {
  Packet query_buffer{};
  Packet reply_buffer{};
  const base::Bytes query = write_query(query_buffer, name, type);
  if (!settings || query.empty()) return std::nullopt;

  for (int round = 0; round < kRounds; ++round) {
    for (const base::Ipv4Address server : settings->servers) {
      const base::Bytes reply = ask(server, query, reply_buffer);
      ns_msg message{};
      if (reply.empty() ||
          ns_initparse(reply.data(), static_cast<int>(reply.size()), &message) != 0) {
        continue;
      }
      // Any other code is the server's own trouble, and the next may do better.
      const int code = ns_msg_getflag(message, ns_f_rcode);
      if (code == ns_r_noerror || code == ns_r_nxdomain) return first_record(message, type);
    }
  }
  return std::nullopt;
}

}  // namespace

int resolvInit(base::Ipv4Address server, std::string_view domain) {
  if (server.is_any() || domain.size() > HostName::capacity()) {
    return host::net::fail(Errno::invalid);
  }
  settings = ResolverParams{domain, {server}};
  return OK;
}

std::optional<ResolverParams> resolvParamsGet() {
  return settings;
}

int resolvParamsSet(const ResolverParams& params) {
  if (!settings) return host::net::fail(Errno::invalid);
  settings = params;
  return OK;
}

std::optional<HostEntry> resolvGetHostByName(std::string_view name) {
  HostName full;
  if (!settings || name.empty() || !full.append(name)) return std::nullopt;
  if (name.find('.') == std::string_view::npos && !settings->domain.empty() &&
      !(full.push_back('.') && full.append(settings->domain))) {
    return std::nullopt;
  }
  return look_up(full, ns_t_a);
}

std::optional<HostEntry> resolvGetHostByAddr(base::Ipv4Address address) {
  auto entry = look_up(HostName::format("%u.%u.%u.%u.in-addr.arpa", address.octet(3),
                                        address.octet(2), address.octet(1), address.octet(0)),
                       ns_t_ptr);
  if (entry) entry->address = address;
  return entry;
}

}  // namespace port
