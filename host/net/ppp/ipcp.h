// The IP Control Protocol (RFC 1332), with name servers (RFC 1877).
#pragma once

#include <map>

#include "host/net/ppp/negotiation.h"

namespace host::ppp {

/// 0.0.0.0 for one that the peer did not give.
struct Addresses {
  /// Whether the first two can be the ends of a link.
  [[nodiscard]] bool are_usable() const;

  base::Ipv4Address local;
  base::Ipv4Address remote;
  base::Ipv4Address primary_dns;
  base::Ipv4Address secondary_dns;
};

class Ipcp : public Negotiation {
 public:
  explicit Ipcp(Line& line);

  /// They hold while it is open.
  [[nodiscard]] Addresses addresses() const;

 private:
  [[nodiscard]] Buffer own_options() const override;
  void take_suggestion(const Option& option) override;
  void take_rejection(const Option& option) override;
  Objections judge(const std::vector<Option>& options) override;

  /// By option, less those that the peer has rejected.
  std::map<std::uint8_t, base::Ipv4Address> asked_;
  base::Ipv4Address remote_;
};

}  // namespace host::ppp
