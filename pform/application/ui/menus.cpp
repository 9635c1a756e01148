// The way into the menus.
#include "pform/application/ui/menus.h"

#include "pform/application/ui/menu/dialogues.h"
#include "pform/application/ui/menu/screens.h"

namespace orv {

void menu_open(menu_state state) {
  if (state == UIU_MENU_DIAG_START) show_self_test_start();
  if (state == UIU_MENU_IDLE_MODE_LOGIN) show_login_prompt();
  take_step({state});
  finish_key();
}

}  // namespace orv
