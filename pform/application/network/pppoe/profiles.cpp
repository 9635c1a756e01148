// What the PPP framework is made of, and what its link is to negotiate.
#include "pform/application/network/pppoe/profiles.h"

#include <optional>
#include <span>

#include "pform/bsp/board_facts.h"
#include "pform/bsp/env/environment.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

using port::ERROR;
using port::OK;
using port::PppProfileId;

struct Parameter {
  std::string_view name;
  std::string_view value;
};

constexpr std::string_view kFrameworkName = "ORV";
constexpr std::string_view kPppoeComponent = "PPP_O_ETHERNET";
constexpr std::string_view kMuxComponent = "MUX_ADAPTER";

constexpr std::string_view kComponents[] = {
    "FRAMING_LAYER", "ADAPTER_LAYER", "ASYNC_FRAMING",   "SIO_ADAPTER", kMuxComponent,
    "CONTROL_LAYER", "PPP_LCP",       "PPP_IPCP",        "PPP_CHAP",    "PPP_PAP",
    "NETWORK_LAYER", "VJC",           "INTERFACE_LAYER", "PPP_VS_END"};

constexpr Parameter kBasicLink[] = {
    {"_add_static_PPP_LCP", ""},
    {"lcp_echoRequestSendInterval", "180"},
    {"lcp_maxUnAckedEchoRequests", "3"},
    {"lcp_magicNumber", "Remote:Negotiation Not Required,Not Negotiable:1"},
    {"lcp_magicNumber", "Remote:Range:1,2147483647,0"},
    {"lcp_fcsAlternatives", "Remote:Negotiation Not Required,Not Negotiable:1"},
    {"lcp_fcsAlternatives", "Remote:Alternate:2"},
    {"_add_dynamic_PPP_CHAP", ""},
    {"_add_dynamic_PPP_PAP", ""},
    {"_add_dynamic_VJC", ""},
    {"_add_static_PPP_VS_END", ""},
    {"_add_static_PPP_IPCP", ""},
};

/// CHAP, with PAP as the alternative. The default route is left to the task "AddRoute".
constexpr Parameter kClient[] = {
    {"lcp_authProtocol", "Remote:"},
    {"lcp_authProtocol", "Local"},
    {"lcp_authProtocol", "Remote:Negotiation Not Required,Not Negotiable:c223"},
    {"lcp_authProtocol", "Remote:Negotiation Not Required,Not Negotiable:c023"},
    {"lcp_authProtocol", "Remote:Negotiation Not Required,Not Negotiable:c223"},
    {"lcp_authProtocol", "Remote:Alternate:c023"},
    {"lcp_PFCompression", "Remote:Negotiation Not Required,Not Negotiable"},
    {"lcp_PFCompression", "Local:Negotiation Not Required,Not Negotiable"},
    {"lcp_ACFCompression", "Remote:Negotiation Not Required,Not Negotiable"},
    {"lcp_ACFCompression", "Local:Negotiation Not Required,Not Negotiable"},
    {"ipcp_vjcParams", "Local:Negotiation Not Required,Not Negotiable:002d0f01"},
    {"ipcp_vjcParams", "Remote:Negotiation Not Required,Not Negotiable:002d0f01"},
    {"end_setDefaultRoute", "FALSE"},
};

constexpr std::string_view kSerialLineOptions[] = {
    "lcp_ACCM", "lcp_ACFCompression", "lcp_fcsAlternatives", "lcp_PFCompression", "ipcp_vjcParams"};

constexpr Parameter kWithoutSerialLine[] = {{"_remove_SIO_ADAPTER", ""},
                                            {"_remove_ASYNC_FRAMING", ""}};

constexpr Parameter kOverEthernet[] = {
    {"muxSvcType", "0x8864:0x8863"},
    {"lcp_MRU", "Local:Negotiation Not Required,Negotiable:1492"},
    {"lcp_MRU", "Remote:Negotiation Not Required,Not Negotiable:1492"},
    {"lcp_MRU", "Local:Range:576,1492,0"},
    {"lcp_MRU", "Remote:Range:576,1492,0"},
    {"pppOE_connectionMode", "0x2"},
    {"pppOE_svcName", ""},
};

constexpr Parameter kOnLanMac[] = {{"muxDevName", "cpmac"}, {"muxDevUnit", "0"}};
constexpr Parameter kOnSwitch[] = {{"muxDevName", "esw"}, {"muxDevUnit", "3"}};

bool pppSysFramework = false;
PppProfileId pppBasicLinkProfile = PppProfileId::none;

bool set_all(PppProfileId profile, std::span<const Parameter> parameters) {
  return std::ranges::all_of(parameters, [profile](const Parameter& parameter) {
    return port::pfwProfileSet(profile, parameter.name, parameter.value) == OK;
  });
}

bool set_both_ends(PppProfileId profile, std::string_view name, std::string_view local,
                   std::string_view remote) {
  return set_all(profile, std::array<Parameter, 2>{{{name, local}, {name, remote}}});
}

/// An empty address is left to the negotiation.
int pppAddressSet(PppProfileId profile, std::string_view parameter, std::string_view local,
                  std::string_view remote, bool required) {
  const auto terms = [required](std::string_view side, std::string_view address) {
    base::FixedText<79> text = side;
    text.append(required ? "Negotiation Required," : "Negotiation Not Required,");
    text.append(address.empty() ? "Negotiable:" : "Not Negotiable:");
    text.append(address);
    return text;
  };
  return set_both_ends(profile, parameter, terms("Local:", local), terms("Remote:", remote))
             ? OK
             : ERROR;
}

bool pppBasicFrameworkCreate() {
  const auto create = [](std::string_view name) { return port::pfwComponentCreate(name) == OK; };
  pppSysFramework = pppSysFramework || port::pfwCreate(kFrameworkName) == OK;
  if (pppSysFramework && std::ranges::all_of(kComponents, create)) return true;
  port::printf("pppBasicFrameworkCreate: Could not create framework\n");
  return false;
}

int pppAddComponent(std::optional<std::string_view> name) {
  if (!name) port::printf("pppAddComponent: ERROR: NULL component name\n");
  if (!name || (name != kPppoeComponent && name != kMuxComponent)) return ERROR;
  return port::pfwComponentExists(*name) ? OK : port::pfwComponentCreate(*name);
}

void say_profile_is_the_platforms(const char* routine) {
  port::printf("%s: this profile comes from INCLUDE_VXWORKS_5_X_EQUIV_PPP\n", routine);
}

void pppSysProfileCreate() {
  say_profile_is_the_platforms(__func__);
}

void pppOeSysProfileCreate() {
  say_profile_is_the_platforms(__func__);
}

}  // namespace

int usrBasicPPPFrameworkInit() {
  if (pppBasicFrameworkCreate()) return OK;
  port::printf("usrBasicPPPFrameworkInit: Could not create PPP framework\n");
  return ERROR;
}

int usrBasicPPPProfileInit() {
  const PppProfileId profile = port::pfwProfileCreate("pppBasicLinkProfile");
  if (!set_all(profile, kBasicLink)) {
    port::printf("usrBasicPPPProfileInit:Could not create base profile\n");
    return ERROR;
  }
  pppBasicLinkProfile = profile;
  return OK;
}

int usrBasicPPPClientConfig() {
  return pppAddComponent(kPppoeComponent) == OK && set_all(pppBasicLinkProfile, kClient) ? OK
                                                                                         : ERROR;
}

int create_pppoe_profile() {
  const PppProfileId profile = port::pfwProfileCreate("pppOe1SysProfile", pppBasicLinkProfile);
  const auto withdraw = [profile](std::string_view option) {
    return set_both_ends(profile, option, "Local:", "Remote:");
  };
  const bool nat = ORV77XX_get_network_type() == NETWORK_TYPE_NAT;
  const EnvValue user = env_text("ADSL_ID");
  const Parameter users[] = {{"chap_localUserName", user}, {"pap_localUserName", user}};

  const bool made = set_all(profile, kWithoutSerialLine) &&
                    std::ranges::all_of(kSerialLineOptions, withdraw) &&
                    set_all(profile, nat ? kOnLanMac : kOnSwitch) &&
                    set_all(profile, kOverEthernet) && set_all(profile, users) &&
                    pppAddressSet(profile, "ipcp_ipAddr", {}, {}, /*required=*/true) == OK;
  if (!made) return ERROR;
  pppOe1SysProfile = profile;
  return OK;
}

SHELL_ROUTINE(pppAddComponent);
SHELL_ROUTINE(pppSysProfileCreate);
SHELL_ROUTINE(pppOeSysProfileCreate);

}  // namespace orv
