// The DNS resolver. A lookup works in the calling task, and waits for the answer.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/address.h"
#include "port/status.h"

namespace port {

using HostName = base::FixedText<253>;

struct ResolverParams {
  /// Completes a name that has no dot.
  HostName domain;
  /// Asked in order; 0.0.0.0 is a free place.
  std::array<base::Ipv4Address, 3> servers{};
};

struct HostEntry {
  HostName name;
  base::Ipv4Address address;
};

int resolvInit(base::Ipv4Address server, std::string_view domain);
/// Both fail before `resolvInit`.
std::optional<ResolverParams> resolvParamsGet();
int resolvParamsSet(const ResolverParams& params);

std::optional<HostEntry> resolvGetHostByName(std::string_view name);
std::optional<HostEntry> resolvGetHostByAddr(base::Ipv4Address address);

}  // namespace port
