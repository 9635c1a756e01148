// The PPP framework: a PPPoE client that is put together from components and set up by profiles.
//
// Tasks only; nothing here waits. Callbacks, upcalls and hooks run in "tNetTask", and may wait.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/address.h"
#include "port/status.h"

namespace port {

/// There is one framework, so a second call fails.
int pfwCreate(std::string_view name);

/// A link needs "PPP_O_ETHERNET", "MUX_ADAPTER", "PPP_LCP", "PPP_IPCP" and all that its profile
/// adds.
int pfwComponentCreate(std::string_view name);
bool pfwComponentExists(std::string_view name);

enum class PppProfileId : int { none = 0 };

/// It begins as a copy of `parent`. Returns `none` on failure, as for a name that is taken.
PppProfileId pfwProfileCreate(std::string_view name, PppProfileId parent = PppProfileId::none);

/// "_add_static_", "_add_dynamic_" or "_remove_", with a component's name, chooses the components.
/// A negotiated option is set for each end, in one or more calls:
///
///     Local:Negotiation [Not ]Required,[Not ]Negotiable:VALUE
///     Remote:Alternate:VALUE
///     Remote:Range:LEAST,MOST,0
///     Remote:                       (withdraws it)
///
/// docs/pppoe.md lists the parameters that have an effect. An unknown one is refused.
int pfwProfileSet(PppProfileId profile, std::string_view parameter, std::string_view value);

enum class PppLogin { pap = 1, chap = 2 };

/// The secret of a user whom a profile names. It replaces an earlier one.
void pppSecretAdd(PppLogin login, std::string_view identity, std::string_view secret);

/// Never used again once its stack is deleted.
enum class PppStackId : int { none = 0 };

/// None may be null.
struct PppStackCallbacks {
  void (*add_complete)(PppStackId stack) = nullptr;
  /// Not for a stack that could not be added.
  void (*delete_complete)(PppStackId stack) = nullptr;
  /// A component is missing, or the profile's device.
  void (*add_error)(PppStackId stack) = nullptr;
  /// Its connection was not closed.
  void (*delete_error)(PppStackId stack) = nullptr;
};

/// There is one stack at a time. Returns `none` while there is another, or for an unknown profile.
PppStackId pfwStackAdd(PppProfileId profile, const PppStackCallbacks& callbacks);
int pfwStackDelete(PppStackId stack);
/// Removes it whatever its state, with no callback.
int pfwStackDestroy(PppStackId stack);

enum class PppFailure { link, login };

/// None may be null.
struct PppUpcalls {
  /// The link carries IP. It comes again when the peer has negotiated anew.
  void (*opened)(PppStackId stack) = nullptr;
  /// The connection is over, whether or not it ever opened.
  void (*closed)(PppStackId stack) = nullptr;
  /// Comes just before a `closed` that `pppConnectionClose` did not ask for.
  void (*failed)(PppStackId stack, PppFailure failure) = nullptr;
};

/// Looks for a concentrator until one answers, and logs in. After a connection that was open for
/// less than a minute it pauses first: 4 s, and twice that each time, up to a minute.
/// It adds no route but that to the peer. The interface keeps its address when the link goes.
int pppConnectionOpen(PppStackId stack, const PppUpcalls& upcalls);
int pppConnectionClose(PppStackId stack);

/// Any hook may be null.
struct PppHooks {
  /// Sees each PPPoE frame first, whoever sent it.
  void (*frame)(base::MacAddress source, std::uint16_t session) = nullptr;
  /// Before each `opened`.
  void (*addresses)(std::string_view interface, base::Ipv4Address local,
                    base::Ipv4Address remote) = nullptr;
  /// After `addresses`, when the peer named at least one. The other is then 0.0.0.0.
  void (*name_servers)(base::Ipv4Address primary, base::Ipv4Address secondary) = nullptr;
};
void pppHooksSet(const PppHooks& hooks);

}  // namespace port
