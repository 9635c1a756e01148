// IPCP's options.
#include "host/net/ppp/ipcp.h"

namespace host::ppp {
namespace {

enum OptionType : std::uint8_t { kAddress = 3, kPrimaryDns = 129, kSecondaryDns = 131 };

constexpr bool is_station(base::Ipv4Address address) {
  constexpr std::uint8_t kLoopback = 127;
  constexpr std::uint8_t kFirstGroup = 224;
  return address.octet(0) != 0 && address.octet(0) != kLoopback && address.octet(0) < kFirstGroup;
}

}  // namespace

bool Addresses::are_usable() const {
  return is_station(local) && is_station(remote) && local != remote;
}

Ipcp::Ipcp(Line& line)
    : Negotiation(line, Protocol::ipcp),
      asked_{{kAddress, line.settings.local_address}, {kPrimaryDns, {}}, {kSecondaryDns, {}}} {}

Addresses Ipcp::addresses() const {
  const auto agreed = [this](OptionType type) {
    return asked_.contains(type) ? asked_.at(type) : base::Ipv4Address();
  };
  return {agreed(kAddress), remote_, agreed(kPrimaryDns), agreed(kSecondaryDns)};
}

Buffer Ipcp::own_options() const {
  Buffer options;
  for (const auto& [type, address] : asked_) Option{type, be32(address.value)}.append_to(options);
  return options;
}

void Ipcp::take_suggestion(const Option& option) {
  const auto address = option.as_be32();
  const bool is_fixed = option.type == kAddress && !line().settings.local_address.is_any();
  if (address && asked_.contains(option.type) && !is_fixed) {
    asked_[option.type] = base::Ipv4Address(*address);
  }
}

void Ipcp::take_rejection(const Option& option) {
  asked_.erase(option.type);
}

Negotiation::Objections Ipcp::judge(const std::vector<Option>& options) {
  remote_ = {};
  Objections objections;
  for (const Option& option : options) {
    if (option.type == kAddress && option.as_be32()) {
      remote_ = base::Ipv4Address(option.as_be32().value_or(0));
    } else {
      option.append_to(objections.rejected);
    }
  }
  // The default route needs the peer's address, so a peer that names none is asked for it.
  const base::Ipv4Address fixed = line().settings.remote_address;
  if (remote_.is_any() || (!fixed.is_any() && remote_ != fixed)) {
    Option{kAddress, be32(fixed.value)}.append_to(objections.suggested);
  }
  return objections;
}

}  // namespace host::ppp
