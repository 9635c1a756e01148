// lwIP's addresses, buffers and errors, in this project's terms.
#pragma once

#include <lwip/ip_addr.h>
#include <lwip/pbuf.h>

#include <memory>
#include <vector>

#include "base/address.h"
#include "base/bytes.h"
#include "port/status.h"

namespace host::net {

inline ip_addr_t to_lwip(base::Ipv4Address address) {
  ip_addr_t converted{};
  ip_addr_set_ip4_u32_val(converted, lwip_htonl(address.value));
  return converted;
}

inline base::Ipv4Address from_lwip(const ip4_addr_t& address) {
  return base::Ipv4Address(lwip_ntohl(address.addr));
}

inline base::Ipv4Address from_lwip(const ip_addr_t& address) {
  return from_lwip(address.u_addr.ip4);
}

struct PbufRelease {
  void operator()(pbuf* buffer) const { pbuf_free(buffer); }
};
using Pbuf = std::unique_ptr<pbuf, PbufRelease>;

/// A copy of at most 64 KB, with room in front for the headers below `layer`.
inline Pbuf to_pbuf(base::Bytes bytes, pbuf_layer layer) {
  Pbuf buffer(pbuf_alloc(layer, static_cast<u16_t>(bytes.size()), PBUF_RAM));
  if (!buffer) throw std::bad_alloc();
  std::ranges::copy(bytes, static_cast<std::uint8_t*>(buffer->payload));
  return buffer;
}

inline std::vector<std::uint8_t> to_bytes(const pbuf& chain) {
  std::vector<std::uint8_t> bytes(chain.tot_len);
  pbuf_copy_partial(&chain, bytes.data(), chain.tot_len, 0);
  return bytes;
}

/// OK, or ERROR with the errno set.
inline int to_status(err_t result) {
  using enum port::Errno;
  if (result == ERR_OK) return port::OK;
  port::errnoSet(result == ERR_USE   ? address_in_use
                 : result == ERR_RTE ? unreachable
                 : result == ERR_MEM ? no_resources
                                     : invalid);
  return port::ERROR;
}

}  // namespace host::net
