// The facts of each model.
#include "pform/models/model.h"

#include "pform/bsp/board_facts.h"

namespace orv {

constexpr ModelFacts kModel7730M{
    .name = "ORV7730M",
    .key_map = 1,
    .function_key_shift = KeyShift::in_kp_dialect,
    .setup_key = {8, 19},
    .has_pc_port = false,
};

constexpr ModelFacts kModel7740K{
    .name = "ORV7740K",
    .key_map = 2,
    .function_key_shift = KeyShift::always,
    .setup_key = {13, 16},
    .has_pc_port = true,
};

constexpr ModelFacts kModel7750K{
    .name = "ORV7750K",
    .key_map = 3,
    .function_key_shift = KeyShift::none,
    .setup_key = {13, 16},
    .has_pc_port = true,
};

const ModelFacts& model() {
  return *kImageModels[sysBoard_Type_Get()];
}

}  // namespace orv
