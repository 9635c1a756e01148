// The PPPoE client: its start, and what is done as its link comes and goes.
#pragma once

namespace orv {

/// Builds the PPP framework and its profiles, and dials with the account ADSL_ID and ADSL_PASS. It
/// does not wait. Each opening of the link sets `pppoe_success` and completes the network's start,
/// and a link that closes is dialled again. A failure is printed, and leaves no link.
void windnetPPPDemoStartup();

}  // namespace orv
