// IPsec: the policy table, IKEv1 and manual keys, all set up by texts with commas between their
// fields. docs/ipsec.md has the grammar. Tasks only; nothing here waits.
//
// Each call returns OK, or ERROR and changes nothing: when it does not understand the text, when
// the text names what is not defined, or before its component has started. What is defined again
// is replaced.
#pragma once

#include <string_view>

#include "port/status.h"

namespace port {

/// The components start in this order. Starting one again does nothing.
int usrCciInit();
/// Fails when the cryptographic library lacks a cipher or a hash that is needed.
int usrCciLoadProvider();
int usrIpsecInit();
int usrIkeInit();
int usrMkmInit();

/// The address must be one of the telephone's own.
int ikeSetIfAddr(std::string_view address);
int ikeSetXform(std::string_view text);
int ikeSetProp(std::string_view text);
int ikeSetPropAttrib(std::string_view text);
int ikeAddPeerAuth(std::string_view text);
/// Forgets the peer's pre-shared key.
int ikeDeletePeerAuth(std::string_view text);

int spdSetAHXform(std::string_view text);
int spdSetESPXform(std::string_view text);
int spdSetProp(std::string_view text);
int spdSetPropAttrib(std::string_view text);
int spdSetSA(std::string_view text);

/// A peer has one protecting policy, which takes its definitions and its key as they are now.
int spdAddTunnel(std::string_view text);
int spdAddTransport(std::string_view text);
int spdAddBypass(std::string_view text);
/// Deletes every policy between the two addresses, with its keys, and tells the peer so.
int spdDeletePolicy(std::string_view text);

int mkmAddTransport(std::string_view text);
int mkmSetInboundESP(std::string_view text);
int mkmSetOutboundESP(std::string_view text);
/// Gives the keys to their transport policies.
int mkmCommitAll();

/// From now on a packet passes only as the policy that fits it best says; with none it is dropped.
int ipsecAttachIf(std::string_view address);
/// Ends that, and forgets every definition and bypass. It waits with both for the last such call
/// while some peer is still protected.
int ipsecDetachIf(std::string_view address);

/// Prints the policies and their counts, and never a key.
void ipsecShow();
void ipsecShowIf();

}  // namespace port
