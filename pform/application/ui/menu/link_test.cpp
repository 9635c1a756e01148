// The Ethernet link test: forces a speed, and sends test frames for a measuring instrument.
#include "pform/bsp/ethernet/link.h"

#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/menu/screens.h"
#include "port/shell.h"

namespace orv {
namespace {

std::uint8_t EIM_SELECTED_MODE = 5;
/// In seconds.
std::uint32_t EIM_SEND_DURATION = 30;

template <std::uint8_t Mode, SettingName Confirmation>
constexpr Step kForce{.to = UIU_MENU_EIM_TOP, .before = [] {
                        EIM_SELECTED_MODE = Mode;
                        phy_test(Mode);
                        show_briefly(Confirmation.text);
                      }};

EnvValue show_duration() {
  return EnvValue::format("%lu", static_cast<unsigned long>(EIM_SEND_DURATION));
}

bool duration_valid(std::string_view text) {
  return base::parse_number<std::int32_t>(text).has_value();
}

int set_duration(std::string_view text) {
  const int seconds = base::leading_number(text);
  EIM_SEND_DURATION = static_cast<std::uint32_t>(seconds);
  show_briefly(InputText::format("SEND DURATION: %d SEC", seconds));
  return 0;
}

void send_frames() {
  full_display_lcd("NOW SENDING PACKET", "WAIT A MONENT");
  phy_send(EIM_SEND_DURATION);
  show_briefly("SENDING IS FINISHED");
}

constexpr Item EIM_SELECT_MODE[] = {
    {"1. SELECT SPEED, DUPLEX", {UIU_MENU_EIM_SPEED}},
    {"2. SELECT DURATION", {UIU_MENU_EIM_DURATION}},
    {"3. START SEND PACKET", {UIU_MENU_EIM_SEND}},
};

constexpr Item EIM_SELECT_SPEED[] = {
    {"1. 100 - FULL MODE", kForce<4, "100MHz & FULL DUFLEX SETECTED">},
    {"2. 100 - HALF MODE", kForce<3, "100MHz & HALF DUFLEX SETECTED">},
    {"3. 10 - FULL MODE", kForce<2, "10MHz & FULL DUFLEX SETECTED">},
    {"4. 10 - HALF MODE", kForce<1, "10MHz & HALF DUFLEX SETECTED">},
    {"5. AUTONEGOCIATION", kForce<5, "AUTONEGOCIATION SETECTED">},
};

constexpr ListScreen kLists[] = {
    {UIU_MENU_EIM_TOP, EIM_SELECT_MODE, {}},
    {UIU_MENU_EIM_SPEED, EIM_SELECT_SPEED, {UIU_MENU_EIM_TOP}},
};

constexpr NoticeScreen kNotices[] = {{
    .state = UIU_MENU_EIM_SEND,
    .first_line = "PLEASE PRESS OK FOR SEND PACKET",
    .confirm = {.to = UIU_MENU_EIM_TOP, .before = send_frames},
    .back = {UIU_MENU_EIM_TOP},
}};

constexpr EntryScreen kEntries[] = {{
    .state = UIU_MENU_EIM_DURATION,
    .title = "INPUT DURATION TIME(SEC)",
    .value = {show_duration, set_duration},
    .editor = Editor::digits,
    .valid = duration_valid,
    .refusal_text = "INVALID DURATION, RETRY",
    .stored = {UIU_MENU_EIM_TOP},
    .refusal = Refusal::briefly,
}};

SHELL_VARIABLE(EIM_SELECTED_MODE);
SHELL_VARIABLE(EIM_SEND_DURATION);

}  // namespace

constexpr Screens kLinkTestScreens{kLists, kNotices, kEntries};

}  // namespace orv
