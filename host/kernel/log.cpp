// The deferred log.
#include <utility>

#include "base/text.h"
#include "host/kernel/scheduler.h"
#include "port/console.h"
#include "port/sync.h"
#include "port/task.h"

namespace port {
namespace {

// logMsg formats a line in its caller's context and queues it for log_task, which prints lines in
// order. Before logInit has made the queue, lines go straight to the console. Lines that cannot be
// queued are counted in lost.
constexpr std::size_t kLogTaskStack = 4096;
// Long enough for a line that carries a whole stack trace.
constexpr std::size_t kLongestLine = 1200;

MsgQId lines = MsgQId::none;
int lost = 0;

void log_task() {
  std::array<char, kLongestLine> line{};
  for (;;) {
    const int length = msgQReceive(lines, std::as_writable_bytes(std::span(line)), WAIT_FOREVER);
    if (length == ERROR) return;
    console_write({line.data(), static_cast<std::size_t>(length)});
    // The count is reported only once the queue is empty, so it follows the lines that did get in.
    if (lost > 0 && msgQNumMsgs(lines) == 0) {
      port::printf("tLogTask: %d log messages lost.\n", std::exchange(lost, 0));
    }
  }
}

}  // namespace

}  // namespace port

void host::power_off_log() {
  // logInit refuses to run while an id is set, so this lets the next start call it.
  port::lines = port::MsgQId::none;
  port::lost = 0;
}

namespace port {

int logInit(int max_messages) {
  if (lines != MsgQId::none) return ERROR;
  lines = msgQCreate(static_cast<std::size_t>(max_messages), kLongestLine);
  return taskSpawn("tLogTask", 0, kLogTaskStack, log_task) != TaskId::none ? OK : ERROR;
}

void logMsg(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const auto line = base::FixedText<kLongestLine>::vformat(format, arguments);
  va_end(arguments);

  // Sending with NO_WAIT keeps await from panicking at interrupt level.
  if (lines == MsgQId::none) {
    console_write(line);
  } else if (msgQSend(lines, std::as_bytes(std::span(line.view())), NO_WAIT) != OK) {
    ++lost;
  }
}

}  // namespace port
