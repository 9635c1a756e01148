// The way of a trace line: from its caller, through a buffer and "SPYQ", to the console.
#include "pform/vxworks/mxp/src/xspy.h"

#include <array>
#include <new>

#include "pform/application/core/main_mcb.h"
#include "pform/vxworks/mxp/src/calendar.h"
#include "pform/vxworks/mxp/src/debug_shell.h"
#include "pform/vxworks/mxp/src/partition.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr mxp_task_attr kPrintTask = {"XSPY", 21, 8192};
constexpr std::uint32_t kQueueDepth = 800;
constexpr std::uint32_t kBuffers = 400;
constexpr std::uint32_t kBufferSize = 256;
constexpr std::size_t kStorageSize = 204800;
constexpr std::size_t kLongestMessage = 233;

struct TraceLine {
  std::uint32_t discarded_before;
  std::array<char, kBufferSize - sizeof(std::uint32_t)> text;
};
static_assert(sizeof(TraceLine) == kBufferSize);

std::array<std::uint8_t, kStorageSize> storage;
mxp_part* buffers = nullptr;
mxp_queue* lines = nullptr;
std::uint32_t mxpSpyDiscardCount = 0;

// Seconds that `ShowTime` adds to the clock.
std::int32_t show_time_offset = 0;
SHELL_VARIABLE(show_time_offset);

base::FixedText<13> time_stamp(port::TimeOfDay now) {
  const CalendarTime time = to_calendar(now.seconds);
  return base::FixedText<13>::format("%02d:%02d:%02d[%03d]", time.hour, time.minute, time.second,
                                     static_cast<int>(now.nanoseconds / 1'000'000));
}

bool passes(SpyKey key, SpyLevel level) {
  return level != SPY_OFF && level >= XspyGetLevel(key);
}

int queue_line(std::string_view indent, const char* format, std::va_list arguments) {
  void* buffer = nullptr;
  if (lines == nullptr || XpBalloc(buffers, &buffer) != MXP_OK) {
    ++mxpSpyDiscardCount;
    return MXP_OK;
  }
  base::FixedText<kLongestMessage> message(indent);
  message.append(base::FixedText<kLongestMessage>::vformat(format, arguments));
  auto* const line = new (buffer) TraceLine{mxpSpyDiscardCount, {}};
  Xsprintf(line->text, "%.13s : %s\r\n", time_xspy_show().c_str(), message.c_str());

  if (XqPost(lines, reinterpret_cast<mxp_word>(line)) != MXP_OK) {
    ++mxpSpyDiscardCount;
    XpBfree(buffers, line);
    return MXP_QUEUE_FULL;
  }
  mxpSpyDiscardCount = 0;
  return MXP_OK;
}

void XSpyTaskMain(mxp_word) {
  mxp_word address = 0;
  while (XqWait(lines, port::WAIT_FOREVER, &address) == MXP_OK) {
    auto* const line = reinterpret_cast<TraceLine*>(address);
    if (line->discarded_before != 0) {
      port::printf("********** - %ld SPY messages discarded\n",
                   static_cast<long>(line->discarded_before));
    }
    port::console_write(line->text.data());
    XpBfree(buffers, line);
  }
}

int creation_failed(const char* what, int rc) {
  port::printf("*** Error creating XSpy %s ***, err=%d\n", what, rc);
  return rc;
}

// 1 prints the date and time; 2, 3 and 4 return the date, the time, and the time in milliseconds.
const char* ShowTime(int kind) {
  static base::FixedText<13> a_day;
  static base::FixedText<13> a_time;
  static base::FixedText<13> a_militime;

  port::TimeOfDay now = port::clock_gettime();
  now.seconds += show_time_offset;
  const CalendarTime time = to_calendar(now.seconds);
  a_day = base::FixedText<13>::format("%04d-%02d-%02d", time.year, time.month, time.day);
  a_time = base::FixedText<13>::format("%02d:%02d:%02d", time.hour, time.minute, time.second);
  a_militime = time_stamp(now);

  if (kind == 1) port::printf("Current Time: %s[%s]\n", a_day.c_str(), a_time.c_str());
  if (kind == 2) return a_day.c_str();
  if (kind == 3) return a_time.c_str();
  return kind == 4 ? a_militime.c_str() : nullptr;
}
SHELL_ROUTINE(ShowTime);

}  // namespace

int Xspy(SpyKey key, SpyLevel level, const char* format, ...) {
  if (get_sys_spy_level() >= SPY_OFF || !passes(key, level)) return MXP_OK;
  std::va_list arguments;
  va_start(arguments, format);
  const int rc = queue_line("", format, arguments);
  va_end(arguments);
  return rc;
}

int Xspy_p(SpyKey key, SpyLevel level, const char* format, ...) {
  if (format == nullptr || !passes(key, level)) return MXP_OK;
  std::string_view indent;
  if (level == SPY_ENTER) indent = "....";
  if (level == SPY_EVENT) indent = "..";
  std::va_list arguments;
  va_start(arguments, format);
  const int rc = queue_line(indent, format, arguments);
  va_end(arguments);
  return rc;
}

base::FixedText<13> time_xspy_show() {
  return time_stamp(port::clock_gettime());
}

int mvxDbgInit() {
  mxp_seg* segment = nullptr;
  if (const int rc = XsegCreate("DGSG", storage, &segment)) return creation_failed("segment", rc);
  if (const int rc = XpCreate("DGSG", kBuffers, kBufferSize, segment, false, nullptr, &buffers)) {
    return creation_failed("partition", rc);
  }
  if (const int rc = XtCreate(kPrintTask, XSpyTaskMain, 0, nullptr)) {
    return creation_failed("task", rc);
  }
  if (const int rc = XqCreate({"SPYQ", kQueueDepth}, &lines)) return creation_failed("queue", rc);
  return MXP_OK;
}

int mvxDbgTerm() {
  // Without its queue the task would end by itself, and leave its block behind.
  const port::PreemptionLock lock;
  XqDelete(std::exchange(lines, nullptr));
  mxp_tcb* task = nullptr;
  if (const int rc = XtIdentify(kPrintTask.name, &task)) return rc;
  return XtDelete(task);
}

}  // namespace orv
