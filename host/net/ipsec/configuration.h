// The texts that set IPsec up, and the definitions that they leave for later texts to name.
#pragma once

#include <set>
#include <string>

#include "host/net/ipsec/policy_table.h"

namespace host::net::ipsec {

/// Each call takes one text of port/ipsec.h, and says whether it understood all of it.
class Configuration {
 public:
  explicit Configuration(PolicyTable& table) : table_(&table) {}

  bool set_ike_address(std::string_view text);
  bool set_ike_transform(std::string_view text);
  bool set_ike_proposal(std::string_view text);
  bool set_ike_attributes(std::string_view text);
  bool add_peer_key(std::string_view text);
  bool delete_peer_key(std::string_view text);

  bool set_ah_transform(std::string_view text);
  bool set_esp_transform(std::string_view text);
  bool set_proposal(std::string_view text);
  bool set_attributes(std::string_view text);
  bool set_suite(std::string_view text);

  bool add_tunnel(std::string_view text) { return add_protection(text, Mode::tunnel); }
  bool add_transport(std::string_view text) { return add_protection(text, Mode::transport); }
  bool add_bypass(std::string_view text);
  bool delete_policies(std::string_view text);

  bool add_manual_transport(std::string_view text);
  bool set_inbound_key(std::string_view text) { return set_manual_key(text, &Bundle::inbound); }
  bool set_outbound_key(std::string_view text) { return set_manual_key(text, &Bundle::outbound); }
  bool commit_manual_keys();

 private:
  template <class T>
  using Named = std::map<std::string, T, std::less<>>;

  struct ManualKeys {
    base::Ipv4Address peer;
    Bundle bundle{Mode::transport};
  };

  bool add_protection(std::string_view text, Mode mode);
  bool set_manual_key(std::string_view text, std::vector<Association> Bundle::*direction);

  PolicyTable* table_;
  std::optional<base::Ipv4Address> ike_address_;
  std::set<std::string> ike_transforms_;
  Named<IkeTerms> ike_proposals_{{"mm_g2", {Group::modp1024}}};
  std::map<base::Ipv4Address, IkeTerms> peer_keys_;
  Named<Transform> transforms_;
  /// A proposal is a suite of one transform.
  Named<Suite> proposals_;
  Named<Suite> suites_;
  Named<ManualKeys> manual_keys_;
};

}  // namespace host::net::ipsec
