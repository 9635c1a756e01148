// Two routines for a developer at the shell: the links' state, and a fresh start for a task.
#include <array>

#include "pform/bsp/ethernet/link.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr std::array task_Name{"tMVX_MAIN", "tMVX_KPRX", "tMVX_KPTX", "tMVX_TONE", "tMVX_DSPR"};

void eimshow() {
  constexpr std::uint32_t kFast = 0x40;
  constexpr std::uint32_t kFullDuplex = 0x20;
  const std::uint32_t links = eimLinkConfigShow(0);
  const auto show = [&](const char* title, std::uint32_t bit, const char* set, const char* clear) {
    XdbgPrintf("%sEnet0: %s  Enet1: %s\n", title, (links & bit) != 0 ? set : clear,
               (links & bit << 8U) != 0 ? set : clear);
  };
  show("Link Speed -    ", kFast, "100", " 10");
  show("Duplex Mode -   ", kFullDuplex, "FDX", "HDX");
  show("Link         -  ", kLanLinkUp, " ON", "OFF");
}

/// The task begins again under its old id. A second one of the same name would be unknown to the
/// executive, and would share the first one's queue.
int createTask(int priority, std::size_t index, int /*argument*/) {
  if (index >= task_Name.size()) return port::ERROR;
  const port::TaskId task = port::taskNameToId(task_Name[index]);
  if (port::taskPrioritySet(task, priority) != port::OK) return port::ERROR;
  port::printf("task = %s created...\n", task_Name[index]);
  return port::taskRestart(task);
}

SHELL_ROUTINE(eimshow);
SHELL_ROUTINE(createTask);

}  // namespace
}  // namespace orv
