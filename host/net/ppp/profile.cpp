// The vocabulary of profiles.
#include "host/net/ppp/profile.h"

#include "base/text.h"

namespace host::ppp {
namespace {

constexpr std::string_view kTexts[] = {"lcp_echoRequestSendInterval",
                                       "lcp_maxUnAckedEchoRequests",
                                       "chap_localUserName",
                                       "pap_localUserName",
                                       "end_setDefaultRoute",
                                       "muxDevName",
                                       "muxDevUnit",
                                       "muxSvcType",
                                       "pppOE_connectionMode",
                                       "pppOE_svcName"};

constexpr std::string_view kOptions[] = {
    "lcp_MRU", "lcp_authProtocol", "lcp_magicNumber", "ipcp_ipAddr",
    // These are for serial lines. Over Ethernet they are always rejected.
    "lcp_ACCM", "lcp_ACFCompression", "lcp_PFCompression", "lcp_fcsAlternatives", "ipcp_vjcParams"};

constexpr std::uint16_t kLeastIpv4Mtu = 68;

bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::uint16_t size_or(std::string_view text, std::uint16_t largest, std::uint16_t otherwise) {
  const auto size = base::parse_number<std::uint16_t>(text).value_or(otherwise);
  return std::clamp(size, kLeastIpv4Mtu, largest);
}

base::Ipv4Address address_in(std::string_view text) {
  return base::Ipv4Address::parse(text).value_or(base::Ipv4Address());
}

}  // namespace

bool Profile::set(std::string_view parameter, std::string_view value) {
  if (std::ranges::count(kOptions, parameter) != 0) return set_option(parameter, value);
  if (std::ranges::count(kTexts, parameter) != 0) {
    texts_[std::string(parameter)] = value;
  } else if (take_prefix(parameter, "_add_static_") || take_prefix(parameter, "_add_dynamic_")) {
    components_.emplace(parameter);
  } else if (take_prefix(parameter, "_remove_")) {
    components_.erase(std::string(parameter));
  } else {
    return false;
  }
  return true;
}

std::string Profile::text(std::string_view parameter) const {
  const auto found = texts_.find(parameter);
  return found == texts_.end() ? std::string() : found->second;
}

Settings Profile::settings() const {
  Settings settings;
  settings.service_name = text("pppOE_svcName");
  settings.echo_interval =
      std::chrono::seconds(base::leading_number(text("lcp_echoRequestSendInterval")));
  settings.most_unanswered_echoes = base::parse_number<unsigned>(text("lcp_maxUnAckedEchoRequests"))
                                        .value_or(settings.most_unanswered_echoes);
  const Terms mru = terms("lcp_MRU", "Local");
  settings.mru = size_or(mru.value, kLargestMru, settings.mru);
  settings.least_mru = size_or(mru.least, settings.mru, settings.least_mru);
  settings.logins = logins();
  settings.accounts[Protocol::chap].user = text("chap_localUserName");
  settings.accounts[Protocol::pap].user = text("pap_localUserName");
  settings.local_address = address_in(terms("ipcp_ipAddr", "Local").value);
  settings.remote_address = address_in(terms("ipcp_ipAddr", "Remote").value);
  return settings;
}

bool Profile::set_option(std::string_view parameter, std::string_view value) {
  const std::string_view side = base::take_field(value, ':');
  const std::string_view kind = base::take_field(value, ':');
  if (side != "Local" && side != "Remote") return false;

  Terms changed = terms(parameter, side);
  if (kind.empty()) {
    changed = {};
  } else if (kind.starts_with("Negotiation ")) {
    changed.value = value;
  } else if (kind == "Alternate") {
    changed.alternate = value;
  } else if (kind == "Range") {
    changed.least = base::take_field(value, ',');
  } else {
    return false;
  }
  options_[{std::string(parameter), std::string(side)}] = changed;
  return true;
}

Profile::Terms Profile::terms(std::string_view parameter, std::string_view side) const {
  const auto found = options_.find({std::string(parameter), std::string(side)});
  return found == options_.end() ? Terms() : found->second;
}

std::vector<Protocol> Profile::logins() const {
  const Terms asked = terms("lcp_authProtocol", "Remote");
  std::vector<Protocol> logins;
  for (const std::string& number : {asked.value, asked.alternate}) {
    const Protocol login{base::leading_number<std::uint16_t>(number, 16)};
    if ((login == Protocol::chap && components_.contains("PPP_CHAP")) ||
        (login == Protocol::pap && components_.contains("PPP_PAP"))) {
      logins.push_back(login);
    }
  }
  return logins;
}

}  // namespace host::ppp
