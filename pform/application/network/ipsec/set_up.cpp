// The texts that set the operating system's IPsec up for one peer.
#include "pform/application/network/ipsec/set_up.h"

#include <algorithm>
#include <span>

#include "base/address.h"
#include "pform/bsp/env/secrets.h"
#include "port/console.h"
#include "port/ipsec.h"
#include "port/shell.h"

namespace orv {
namespace {

struct Step {
  int (*call)(std::string_view text);
  /// "<" stands for the telephone's address and ">" for the peer's.
  std::string_view text;
  const char* failure;
  /// It follows the text.
  std::optional<Secret> key = std::nullopt;
};

template <int (*call)()>
int without_text(std::string_view /*none*/) {
  return call();
}

constexpr Step kComponents[] = {
    {without_text<port::usrCciInit>, "", "usrCciInit() failed"},
    {without_text<port::usrCciLoadProvider>, "", "usrCciLoadProvider() failed"},
    {without_text<port::usrIpsecInit>, "", "usrIpsecInit() failed"},
    {without_text<port::usrIkeInit>, "", "usrIkeInit() failed"},
    {without_text<port::usrMkmInit>, "", "usrMkmInit() failed"},
};

constexpr Step kPhaseOne[] = {
    {port::ikeSetIfAddr, "<", "ikeSetIfAddr() failed (Host 1)"},
    {port::ikeSetXform, "ph1_3des_sha,3DES,SHA", "ikeSetXform() failed"},
    {port::ikeSetProp, "ph1_g1_1,ph1_3des_sha", "ikeSetProp() failed"},
    {port::ikeSetPropAttrib, "ph1_g1_1,DHGROUP,G1,LIFETIME,28880,UNITOFTIME,SECS",
     "ikeSetPropAttrib() failed"},
    {port::ikeAddPeerAuth, ">,<,ph1_g1_1,NOPFS,PSK,", "ikeAddPeerAuth() failed (Host 1)",
     Secret::IPSEC_PSK},
};

constexpr Step kTunnelSuite[] = {
    {port::spdSetAHXform, "ah_md5_1,AHMD5", "spdSetAHXform() failed"},
    {port::spdSetProp, "prop_ahmd5,ah_md5_1", "spdSetProp() AH failed"},
    {port::spdSetPropAttrib,
     "prop_ahmd5,DHGROUP,G1,ENCAP,TUNNEL,HARDLIFETIME,1800,SOFTLIFETIME,1500",
     "spdSetPropAttrib() AH failed"},
    {port::spdSetESPXform, "esp_3des_md5_1,ESP3DES,MD5", "spdSetESPXform() failed"},
    {port::spdSetProp, "prop_esp3desmd5,esp_3des_md5_1", "spdSetProp() ESP failed"},
    {port::spdSetPropAttrib,
     "prop_esp3desmd5,DHGROUP,G1,ENCAP,TUNNEL,HARDLIFETIME,1800,SOFTLIFETIME,1500",
     "spdSetPropAttrib() ESP failed"},
    {port::spdSetSA, "sa_ahesp_md5_3desmd5,prop_ahmd5,1,prop_esp3desmd5,1", "spdSetSA() failed"},
};

constexpr Step kTunnelPolicies[] = {
    {port::spdAddTunnel, "ANY,>,<,OUT,PACKET,IKE,sa_ahesp_md5_3desmd5,>",
     "spdAddTunnel() failed (Host 1)"},
    {port::spdAddBypass, "17/500/500,>,<,OUT,MIRRORED", "spdAddBypass() failed (Host 1)"},
    {port::spdAddBypass, "50,>,<,OUT,MIRRORED", "spdAddBypass() failed (Host 1)"},
    {port::spdAddBypass, "51,>,<,OUT,MIRRORED", "spdAddBypass() failed (Host 1)"},
    {port::ipsecAttachIf, "<", "ipsecAttachIf() failed (Host 1)"},
};

constexpr Step kNullTransport[] = {
    {port::ipsecAttachIf, "<", "ipsecAttachIf() failed"},
    {port::spdSetESPXform, "esp_null_md5_1,ESPNULL,MD5", "spdSetESPXform() failed"},
    {port::spdSetProp, "prop_espnullmd5,esp_null_md5_1", "spdSetProp() failed"},
    {port::spdSetPropAttrib,
     "prop_espnullmd5,DHGROUP,G1,ENCAP,TRANSPORT,HARDLIFETIME,1800,SOFTLIFETIME,1500",
     "spdSetPropAttrib() failed"},
    {port::spdSetSA, "sa_espnullmd5,prop_espnullmd5,1", "spdSetSA() failed"},
    {port::spdAddTransport, "ANY,>,<,OUT,PACKET,MANUAL,sa_espnullmd5", "spdAddTransport() failed"},
    {port::spdAddBypass, "50,>,<,OUT,MIRRORED", "spdAddBypass() (ESP) failed"},
    {port::spdAddBypass, "51,>,<,OUT,MIRRORED", "spdAddBypass() (AH) failed"},
    {port::mkmAddTransport, "4,ANY,>,<,OUT,<", "mkmAddTransport() failed"},
    {port::mkmSetInboundESP, "4,260,ESPNULL,AUTHALG,MD5,AUTHKEY,", "mkmSetInboundESP() failed",
     Secret::IPSEC_MANUAL_KEY},
    {port::mkmSetOutboundESP, "4,260,ESPNULL,AUTHALG,MD5,AUTHKEY,", "mkmSetOutboundESP() failed",
     Secret::IPSEC_MANUAL_KEY},
    {without_text<port::mkmCommitAll>, "", "mkmCommitAll() failed"},
    {port::ikeSetIfAddr, "<", "ikeSetIfAddr() failed"},
    {port::ikeAddPeerAuth, ">,<,mm_g2,NOPFS,PSK,", "ikeAddPeerAuth() failed",
     Secret::IPSEC_NULL_PSK},
    {port::ipsecAttachIf, "<", "ipsecAttachIf() failed"},
};

constexpr Step kDefaultBypasses[] = {
    {port::spdAddBypass, "ANY/ANY/ANY,0.0.0.0/0,0.0.0.0/0,OUT,NOTMIRRORED",
     "spdAddBypass() failed"},
    {port::spdAddBypass, "ANY/ANY/ANY,0.0.0.0/0,0.0.0.0/0,IN,NOTMIRRORED", "spdAddBypass() failed"},
};

constexpr Step kRemoval[] = {
    {port::spdDeletePolicy, "ANY,>,<,OUT,MIRRORED", "spdDeletePolicy() failed"},
    {port::ipsecDetachIf, "<", "ipsecDetachIf() failed"},
};

bool succeeded(int result, const char* failure) {
  if (result != port::OK) port::printf("%s...\n", failure);
  return result == port::OK;
}

class Ends {
 public:
  Ends(std::string_view local, std::string_view peer)
      : local_(dotted(local)), peer_(dotted(peer)) {}

  /// Stops at the first failure.
  [[nodiscard]] int run(std::span<const Step> steps) const {
    const auto works = [this](const Step& step) { return succeeded(take(step), step.failure); };
    return std::ranges::all_of(steps, works) ? port::OK : port::ERROR;
  }

  /// Lets all other traffic pass and shows the result, or removes what a failed set-up has left.
  [[nodiscard]] int finish(bool is_set_up, const char* news) const {
    if (is_set_up && run(kDefaultBypasses) == port::OK) {
      port::console_write(news);
      port::ipsecShow();
      port::ipsecShowIf();
      return port::OK;
    }
    port::ikeDeletePeerAuth(peer_);
    for (const Step& step : kRemoval) take(step);
    return port::ERROR;
  }

 private:
  /// Empty unless it is an address, so that an argument cannot add fields to a text.
  static base::FixedText<15> dotted(std::string_view text) {
    const auto address = base::Ipv4Address::parse(text);
    return address ? address->text() : "";
  }

  int take(const Step& step) const {
    base::FixedText<128 + EnvValue::capacity()> text;
    for (const char& c : step.text) {
      text.append(c == '<' ? local_.view() : c == '>' ? peer_.view() : std::string_view(&c, 1));
    }
    if (step.key) text.append(env_secret(*step.key));
    return step.call(text);
  }

  base::FixedText<15> local_;
  base::FixedText<15> peer_;
};

int ipsecComponentsInit() {
  return Ends({}, {}).run(kComponents);
}

int ipsecIKETunnelPhaseOneInit(std::string_view local, std::string_view peer) {
  return Ends(local, peer).run(kPhaseOne);
}

int ipsecIKETunnelPhaseTwoInit(std::string_view local, std::string_view peer) {
  const Ends ends(local, peer);
  if (ends.run(kTunnelSuite) != port::OK) return port::ERROR;
  port::printf("Configuring host 1 of 2 with IPv4.\n");
  return ends.run(kTunnelPolicies);
}

}  // namespace

int ipsecIKETunnelInit(std::string_view local, std::string_view peer) {
  const bool is_set_up =
      succeeded(ipsecComponentsInit(), "ipsecComponentsInit() failed") &&
      succeeded(ipsecIKETunnelPhaseOneInit(local, peer), "ipsecIKETunnelPhaseOneInit() failed") &&
      succeeded(ipsecIKETunnelPhaseTwoInit(local, peer), "ipsecIKETunnelPhaseTwoInit() failed");
  return Ends(local, peer)
      .finish(is_set_up, "IPsec initialization completed. The other peer may now be pinged.\n");
}

int ipsecMKMNullTransportInit(std::string_view local, std::string_view peer) {
  const Ends ends(local, peer);
  return ends.finish(
      succeeded(ipsecComponentsInit(), "ipsecComponentsInit() failed") &&
          ends.run(kNullTransport) == port::OK,
      "\nIPsec configured for MKM transport with NULL encryption.\nTry pinging other peer.\n");
}

int ipsecMKMNullTransportClose(std::string_view local, std::string_view peer) {
  port::ikeDeletePeerAuth(peer);
  return Ends(local, peer).run(kRemoval) == port::OK ? 1 : port::ERROR;
}

SHELL_ROUTINE(ipsecComponentsInit);
SHELL_ROUTINE(ipsecIKETunnelPhaseOneInit);
SHELL_ROUTINE(ipsecIKETunnelPhaseTwoInit);
SHELL_ROUTINE(ipsecIKETunnelInit);
SHELL_ROUTINE(ipsecMKMNullTransportInit);
SHELL_ROUTINE(ipsecMKMNullTransportClose);

}  // namespace orv
