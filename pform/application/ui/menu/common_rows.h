// Rows and steps that several menus have, each with its own states.
#pragma once

#include "pform/application/core/reboot.h"
#include "pform/application/ui/menu/screens.h"
#include "pform/application/ui/menu/validators.h"

namespace orv {

inline constexpr Step kReboot{.first_line = "Please Wait A Moment !!",
                              .second_line = "Now rebooting.....",
                              .after = [] { app_hw_reset(); }};

/// The wording of an entry for an address.
struct AddressTexts {
  const char* title;
  const char* refusal;
};

inline constexpr AddressTexts kAddressTexts{"INPUT IP ADDR & PRESS OK",
                                            "INVALID IP ADDR PLEASE RETRY"};
inline constexpr AddressTexts kNetmaskTexts{"INPUT NETMASK & PRESS OK",
                                            "INVALID NETMASK PLEASE RETRY"};
inline constexpr AddressTexts kGatewayTexts{"INPUT GATEWAY & PRESS OK",
                                            "INVALID GATEWAY PLEASE RETRY"};
inline constexpr AddressTexts kServerTexts{"INPUT SERVER IP ADDRESS", "INVALID SYSTEM IP, RETRY"};

constexpr EntryScreen address_entry(menu_state state, AddressTexts texts, MenuValue value,
                                    Step stored, Step back = {}) {
  return {state, texts.title, value, Editor::address, ip_valid, texts.refusal, stored, back};
}

constexpr EntryScreen pppoe_id_entry(menu_state state, Step stored, Step back = {}) {
  return {state,
          "INPUT PPPoE ID",
          kSetting<"ADSL_ID">,
          Editor::text,
          not_empty,
          "INVALID PPPoE ID, RETRY",
          stored,
          back};
}

constexpr EntryScreen pppoe_password_entry(menu_state state, Step stored, Step back = {}) {
  return password({state, "INPUT PPPoE PASSWD", kSetting<"ADSL_PASS">, Editor::text, not_empty,
                   "INVALID PPPoE PW, RETRY", stored, back});
}

/// An empty password is refused without a word.
constexpr EntryScreen server_password_entry(menu_state state, const char* title, MenuValue value,
                                            Step stored, Step back = {}) {
  return password({state, title, value, Editor::digits, not_empty, title, stored, back});
}

}  // namespace orv
