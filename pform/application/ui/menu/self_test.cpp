// The self test: display, keys and lamps, sounds and links. The sharp key moves on.
#include <array>

#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/channel/audio_path.h"
#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/tone/sounds.h"
#include "pform/application/ui/lcd/controller.h"
#include "pform/application/ui/lcd/font.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/application/ui/led_task.h"
#include "pform/application/ui/menu/common_rows.h"
#include "pform/application/ui/menu/dialogues.h"
#include "pform/application/ui/menus.h"
#include "pform/bsp/ethernet/link.h"
#include "pform/models/model.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr const char* kNextPrompt = "PRESS # FOR NEXT TEST";
constexpr const char* kKeyTestTitle = "[2LINE]KEY & LED TEST";
constexpr const char* kLinkTestTitle = "[2LINE]NETWORK LINK TEST";

// The display

void fill_display() {
  constexpr std::uint8_t kSolidCell = 0xFF;
  constexpr std::uint16_t kPatternGlyph = 0x0DE9;
  KPLCD_Clear(LCD_SCREEN);
  for (const std::uint8_t line : {0, 1}) {
    KPLCD_XY_Set(0, line);
    if (lcd_has_font()) {
      for (int i = 0; i < kFontLcdCells / 2; ++i) lcd_write_glyph(kPatternGlyph);
    } else {
      for (int i = 0; i < kCharacterLcdCells; ++i) KPLCD_Send_DDRAM(kSolidCell);
    }
  }
}

void begin_display_test() {
  const bool font = lcd_has_font();
  full_display_lcd("[2LINE]LCD TEST", font ? "#:FOR NEXT TEST    *:FOR FONT" : kNextPrompt);
  port::taskDelay(port::ms_to_ticks(2500));
  fill_display();
  move_on_release({{font ? UIU_MENU_DIAG_LCD_FONT : UIU_MENU_DIAG_LCD_CHAR}});
}

// Keys and lamps

constexpr int kClickChannel = 1;

/// From the key volume-up on, and from the key transfer on.
constexpr const char* ONLY_BUTTON[] = {
    "VOLUME UP KEY",  "VOLUE DOWN KEY", "REDIAL KEY", "CONFERENCE KEY", "L1 KEY",
    "CENTER KEY",     "R1 KEY",         "SCROLL KEY", "MENU KEY",       "CALL KEY",
    "CANCEL KEY",     "END KEY",        "OK KEY",     "UP ARROW KEY",   "DOWN ARROW KEY",
    "LEFT ARROW KEY", "RIGHT ARROW KEY"};
constexpr const char* SINGLE_BUTTON[] = {"TRANSFER KEY", "HOLD KEY", "SPEAKER KEY"};

/// By key code.
std::array<std::uint8_t, UIU_KEY_F21 + 1> presses{};

void step_lamp(std::uint8_t key, int lamp_key, unsigned colours) {
  key_led_control(lamp_key, presses[key]++ % colours);
}

/// Steps the key's lamp, and returns its name; none for a code that is no key.
InputText try_key(std::uint8_t key) {
  const int first_function_key =
      model().function_key_shift == KeyShift::none ? UIU_KEY_F01 : UIU_KEY_F08;
  if (numberpad_key(key)) return InputText::format("DIGIT %d KEY", key);
  if (key == UIU_KEY_STAR) {
    step_lamp(key, kRingLampKey, 4);
    return "DIGIT * KEY";
  }
  if (key >= UIU_KEY_VOLUME_UP && key <= UIU_KEY_RIGHT) return ONLY_BUTTON[key - UIU_KEY_VOLUME_UP];
  if (key >= UIU_KEY_TRANSFER && key <= UIU_KEY_SPEAKER) {
    step_lamp(key, key, 2);
    return SINGLE_BUTTON[key - UIU_KEY_TRANSFER];
  }
  if (key < first_function_key || key > UIU_KEY_F21) return {};
  const int number = key - first_function_key + 1;
  step_lamp(key, number, 4);
  return InputText::format("F%02d KEY", number);
}

void click() {
  constexpr unsigned kLoudest = 7;
  kp_gen_keytone_on(kClickChannel, kLoudest);
  port::taskDelay(50);
  dsp_tone_off(kClickChannel);
}

void begin_key_test() {
  full_display_lcd(kKeyTestTitle, kNextPrompt);
  key_led_all(LED_BOTH_COLOURS);
  move_on_release({{UIU_MENU_DIAG_KEY_LED}});
}

// Sounds

constexpr int kSoundChannel = 0;
constexpr std::uint8_t kRingSounds = 16;
constexpr std::uint8_t kAllSounds = 32;
constexpr std::uint8_t kLoudestStep = 15;

std::uint8_t ring_id = 0;
std::uint8_t volume_id = 7;

/// The ring sounds come first, and then the call-progress tones.
void ringingtone(std::uint8_t sound) {
  constexpr int kCodec = 1;
  constexpr int kPacketTime = 30;
  constexpr int kSpeakerConnection = 0x0501;
  constexpr unsigned kTestCadence = 16;
  app_open_channel(kSoundChannel, kCodec, kPacketTime);
  app_phone_control(kSoundChannel, AUDIO_PATH_SPEAKER, false);
  dsp_analog_codec_config(kSoundChannel, kSpeakerConnection, 0);
  dsp_tone_off(kSoundChannel);
  if (sound < kRingSounds) {
    kp_gen_ring_on(kSoundChannel, sound, kTestCadence, true, false);
  } else {
    kp_gen_tone_on(kSoundChannel, sound - kRingSounds, 0, 0);
  }
}

void voice_close() {
  app_close_channel(kSoundChannel);
}

void begin_sound_test() {
  full_display_lcd("[2LINE]RING VOICE TEST", kNextPrompt);
  move_on_release({{UIU_MENU_DIAG_RING_VOICE}, [] {
                     key_led_all(LED_DARK);
                     ringingtone(ring_id = 0);
                   }});
}

void try_sound(std::uint8_t key) {
  if (key == UIU_KEY_STAR) {
    ring_id = (ring_id + 1) % kAllSounds;
    move_on_release({.action = [] { ringingtone(ring_id); }});
  } else if (key == UIU_KEY_VOLUME_UP || key == UIU_KEY_VOLUME_DOWN) {
    volume_id = std::clamp<int>(volume_id + (key == UIU_KEY_VOLUME_UP ? 1 : -1), 0, kLoudestStep);
    move_on_release(
        {.action = [] { dsp_volume_control(kSoundChannel, AUDIO_PATH_SPEAKER, volume_id); }});
  }
}

// Links

void test_links() {
  voice_close();
  full_display_lcd(kLinkTestTitle, kNextPrompt);
  port::taskDelay(port::ms_to_ticks(500));
  const std::uint32_t status = eimLinkConfigShow(0);
  const auto state = [status](std::uint32_t link) { return (status & link) != 0 ? "UP" : "DOWN"; };
  full_display_lcd(kLinkTestTitle,
                   InputText::format("WAN : %s, PC : %s", state(kLanLinkUp),
                                     model().has_pc_port ? state(kPcLinkUp) : "DISABLE"));
  move_on_release({{UIU_MENU_DIAG_LINK}});
}

void move_on() {
  switch (menu_position.state) {
    case UIU_MENU_DIAG_START:
      return begin_display_test();
    case UIU_MENU_DIAG_LCD_FONT:
      font_test_end();
      return begin_key_test();
    case UIU_MENU_DIAG_LCD_CHAR:
      return begin_key_test();
    case UIU_MENU_DIAG_KEY_LED:
      return begin_sound_test();
    case UIU_MENU_DIAG_RING_VOICE:
      return test_links();
    case UIU_MENU_DIAG_LINK:
      full_display_lcd("TEST IS FINISHED", "PRESS # FOR REBOOT");
      return move_on_release({{UIU_MENU_DIAG_FINISH}});
    case UIU_MENU_DIAG_FINISH:
      return take_step(kReboot);
    default:
      return;
  }
}

}  // namespace

void show_self_test_start() {
  full_display_lcd("[2LINE]SELF TEST START", kNextPrompt);
}

void menu_diag_keydown(std::uint8_t key) {
  if (!begin_key(key)) return;
  const menu_state state = menu_position.state;
  if (state == UIU_MENU_DIAG_KEY_LED) dsp_tone_off(kClickChannel);
  if (key == UIU_KEY_SHARP) {
    move_on();
  } else if (state == UIU_MENU_DIAG_LCD_FONT) {
    font_test_key(key);
  } else if (state == UIU_MENU_DIAG_KEY_LED) {
    if (const InputText name = try_key(key); !name.empty()) full_display_lcd(kKeyTestTitle, name);
  } else if (state == UIU_MENU_DIAG_RING_VOICE) {
    try_sound(key);
  }
  if (state == UIU_MENU_DIAG_KEY_LED) click();
}

SHELL_ROUTINE(ringingtone);
SHELL_ROUTINE(voice_close);

}  // namespace orv
