// The facts of each model.
#include "pform/models/model.h"

#include "pform/application/ui/lamp_wiring.h"
#include "pform/bsp/board_facts.h"

namespace orv {
namespace {

constexpr MenuKeys kNavigationKeys{
    .confirm = UIU_KEY_OK,
    .up = UIU_KEY_UP,
    .down = UIU_KEY_DOWN,
    .back = UIU_KEY_CANCEL,
    .erase = UIU_KEY_LEFT,
    .commit = UIU_KEY_RIGHT,
    .confirm_prompt = "Press ENTER",
    .reboot_prompt = "PRESS ENTER FOR REBOOT",
};

constexpr MenuKeys kBorrowedKeys{
    .confirm = UIU_KEY_SPEAKER,
    .up = UIU_KEY_VOLUME_UP,
    .down = UIU_KEY_VOLUME_DOWN,
    .back = UIU_KEY_HOLD,
    .erase = UIU_KEY_HOLD,
    .commit = UIU_KEY_SHARP,
    .confirm_prompt = "Press SPEAKER",
    .reboot_prompt = "PRESS SPEAKER FOR REBOOT",
};

}  // namespace

constexpr ModelFacts kModel7730M{
    .name = "ORV7730M",
    .image_models = "ORV7730M",
    .kp_terminal = {'A', 'D'},
    .hxr_terminal = {'L', 'M'},
    .hook_report_mode = 1,
    .mib_model_type = 1,
    .key_map = 1,
    .function_key_shift = KeyShift::in_kp_dialect,
    .last_shifted_key = UIU_KEY_F07,
    .setup_key = {8, 19},
    .has_pc_port = false,
    .set_lamp = led_control_7730M,
    .lamp_shift = 0,
    .menu_keys = kBorrowedKeys,
    .upload_in_place_of_7730m = nullptr,
};

constexpr ModelFacts kModel7740K{
    .name = "ORV7740K",
    .image_models = "ORV7740K/ORV7750K",
    .kp_terminal = {'L', 'N'},
    .hxr_terminal = {'C', 'F'},
    .hook_report_mode = 3,
    .mib_model_type = 2,
    .key_map = 2,
    .function_key_shift = KeyShift::always,
    .last_shifted_key = UIU_KEY_F14,
    .setup_key = {13, 16},
    .has_pc_port = true,
    .set_lamp = led_control_7750K,
    .lamp_shift = 7,
    .menu_keys = kNavigationKeys,
    .upload_in_place_of_7730m = "ORV7750K.gz",
};

constexpr ModelFacts kModel7750K{
    .name = "ORV7750K",
    .image_models = "ORV7740K/ORV7750K",
    .kp_terminal = {'K', 'M'},
    .hxr_terminal = {'B', 'E'},
    .hook_report_mode = 3,
    .mib_model_type = 3,
    .key_map = 3,
    .function_key_shift = KeyShift::none,
    .last_shifted_key = UIU_KEY_F14,
    .setup_key = {13, 16},
    .has_pc_port = true,
    .set_lamp = led_control_7750K,
    .lamp_shift = 0,
    .menu_keys = kNavigationKeys,
    .upload_in_place_of_7730m = "ORV7750K.gz",
};

const ModelFacts& model() {
  return *kImageModels[sysBoard_Type_Get()];
}

}  // namespace orv
