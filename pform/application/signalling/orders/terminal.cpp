// The server's switches, and its set-up of the terminal.
#include <algorithm>
#include <array>

#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/core/router.h"
#include "pform/application/dsp/tone/sounds.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/application/signalling/orders/orders.h"
#include "pform/application/ui/lcd_task.h"
#include "port/console.h"

namespace orv {
namespace {

constexpr std::size_t kMostSwitches = 7;

template <DspMode mode>
void audio() {
  cm_send_to_dsp_message(DSP_EVENT_MODE, mode);
}

template <lcd_control command, std::uint8_t value = 0>
void display() {
  cm_send_to_lcd_message(LCD_MSG_CONTROL, command, value);
}

struct Switch {
  const char* name;
  void (*action)() = nullptr;
};

/// By code.
constexpr Switch kSwitches[] = {
    {"[HXR] - SPEAKER ON", audio<DSP_EVENT_MODE_SPEAKER>},
    {"[HXR] - SPEAKER OFF", audio<DSP_EVENT_MODE_HANDSET>},
    {"[HXR] - MUTE_ON", audio<DSP_EVENT_MODE_MUTE_ON>},
    {"[HXR] - MUTE_OFF", audio<DSP_EVENT_MODE_MUTE_OFF>},
    {"[HXR] - KTONE_ON", [] { set_keytone_onoff(true); }},
    {"[HXR] - KTONE_OFF", [] { set_keytone_onoff(false); }},
    {"[HXR] - DUR_ON"},
    {"[HXR] - DUR_OFF"},
    {"[HXR] - CLKMD_12", display<LCD_CTRL_CLOCK_MODE, 0>},
    {"[HXR] - CLKMD_24", display<LCD_CTRL_CLOCK_MODE, 1>},
    {"[HXR] - DATE_KOR_UP"},
    {"[HXR] - DATE_KOR_LO"},
    {"[HXR] - DATE_USA_UP"},
    {"[HXR] - DATE_USA_LO"},
    {"[HXR] - TIME_ON", display<LCD_CTRL_TIME_ON>},
    {"[HXR] - TIME_OFF", display<LCD_CTRL_TIME_OFF>},
    {"REQ_VERS"},
    {"DOR_RLY"},
    {"SPF_MODE"},
    {"HFU_MODE"},
    {"MIC_ON", audio<DSP_EVENT_MODE_MUTE_RELEASE>},
    {"MIC_OFF", audio<DSP_EVENT_MODE_SPEAKER_MIC_OFF>},
    {"[HXR] - HDSET_ON", audio<DSP_EVENT_MODE_HEADSET_ON>},
    {"[HXR] - HDSET_OFF", audio<DSP_EVENT_MODE_HEADSET_OFF>},
    {"[HXR] - OFHK_RING"},
    {"[HXR] - CURSOR_ON"},
    {"[HXR] - CURSOR_OFF"},
    {"[HXR] - PATH_HNDSET"},
    {"[HXR] - PATH_SPKR"},
    {"[HXR] - EMIC_ON"},
    {"[HXR] - EMIC_OFF"},
};
constexpr std::uint8_t kClock12Hours = 8;
constexpr std::uint8_t kHeadsetOn = 22;

void throw_switch(std::uint8_t code) {
  if (code >= std::size(kSwitches)) return;
  const Switch& row = kSwitches[code];
  Xspy(kp_mcb.spy_key, SPY_ENTER, "%s", row.name);
  if (row.action != nullptr) row.action();
}

/// The offsets of the set-up's fields that this telephone uses.
enum SetupField : std::size_t {
  side_vol = 1,
  ring_vol = 3,
  ring_freq = 15,
  key_tone = 17,
  clock_mode = 18,
  date_mode = 19,
  head_mode = 21,
  dur_posit = 22,
  offring_vol = 23,
  date_posit = 25,
  tone_list = 30,
};
constexpr std::size_t kToneListBytes = 160;

void set_up_sound(const ServerMessage& order) {
  if (order.u8(head_mode) != 0) throw_switch(kHeadsetOn);
  set_keytone_onoff(order.u8(key_tone) != 0);
  app_channel_rec& channel = main_mcb.channels[0];
  channel.ring_vol = order.u8(ring_vol);
  channel.ring_freq = order.u8(ring_freq);
  channel.side_vol = order.u8(side_vol);
  channel.off_ring_vol = order.u8(offring_vol);
  port::printf("####### ring freq = %d\n", channel.ring_freq);
  port::printf("set_tonetable...normal_dgp_inst\n");
  set_tonetable(order.bytes(tone_list, kToneListBytes));
}

void set_up_display(const ServerMessage& order) {
  const bool is_24_hours = order.u8(clock_mode) != kClock12Hours;
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_CLOCK_MODE, is_24_hours);
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_DATE_MODE, order.u8(date_mode));
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_DURATION_LAYOUT, order.u8(dur_posit));
  cm_send_to_lcd_message(LCD_MSG_CONTROL, LCD_CTRL_DATE_LAYOUT, order.u8(date_posit));
}

}  // namespace

void kp_fn_normal_dgp_msg(const ServerMessage& order) {
  const std::size_t count = order.u8(1);
  if (count > kMostSwitches) return;
  for (const std::uint8_t code : order.bytes(2, count)) throw_switch(code);
}

void kp_fn_normal_dgp_inst(const ServerMessage& order) {
  kp_mcb.inst_params = {};
  std::ranges::copy(order.bytes(0, kp_mcb.inst_params.size()), kp_mcb.inst_params.begin());
  set_up_sound(order);
  set_up_display(order);
}

}  // namespace orv
