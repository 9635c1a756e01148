// The settings of a telephone that dials the lab's access concentrator.
#pragma once

#include "lab/concentrator/concentrator.h"
#include "lab/telephone.h"

namespace tests {

/// With the account of a concentrator that was left at its defaults. Settings that `setup` already
/// has are kept.
inline lab::TelephoneSetup over_pppoe(lab::TelephoneSetup setup = {}) {
  const lab::ConcentratorSetup account;
  setup.settings.insert(
      {{"NETWORK_MODE", "PPPD"}, {"ADSL_ID", account.user}, {"ADSL_PASS", account.password}});
  return setup;
}

}  // namespace tests
