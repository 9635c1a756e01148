// The trace's buffer and its shell routines.
#include "pform/application/taskmonitor/task_trace.h"

#include "base/text.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

/// The deferred log cuts a longer line.
constexpr std::size_t kLoggedAtOnce = 1024;

base::FixedText<4095> sTaskTraceResult;
bool bTaskTraceEnable = false;

void init_task_trace() {
  sTaskTraceResult.clear();
}

void set_tt_write_control(bool on) {
  bTaskTraceEnable = on;
}

void printf_tt_result() {
  const std::string_view text = sTaskTraceResult;
  for (std::size_t from = 0; from < text.size(); from += kLoggedAtOnce) {
    const std::string_view piece = text.substr(from, kLoggedAtOnce);
    port::logMsg("%.*s", static_cast<int>(piece.size()), piece.data());
  }
}

}  // namespace

void write_task_trace(char sent) {
  if (bTaskTraceEnable) sTaskTraceResult.push_back(sent);
}

SHELL_ROUTINE(init_task_trace);
SHELL_ROUTINE(set_tt_write_control);
SHELL_ROUTINE(printf_tt_result);

}  // namespace orv
