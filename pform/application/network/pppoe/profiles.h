// The PPP framework's components, and the profiles of the PPPoE link.
#pragma once

#include "port/ppp.h"

namespace orv {

/// `none` until `create_pppoe_profile` has succeeded.
inline port::PppProfileId pppOe1SysProfile = port::PppProfileId::none;

// In this order. Each returns OK or ERROR.
int usrBasicPPPFrameworkInit();
int usrBasicPPPProfileInit();
int usrBasicPPPClientConfig();
int create_pppoe_profile();

}  // namespace orv
