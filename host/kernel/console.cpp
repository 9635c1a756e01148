// The serial console: printing, and reading lines.
#include "host/kernel/console.h"

#include <cstdio>
#include <deque>
#include <string>

#include "host/kernel/line_editor.h"
#include "host/kernel/scheduler.h"
#include "host/kernel/wait_queue.h"
#include "host/program/events.h"
#include "port/console.h"

namespace host {
namespace {

/// What arrives beyond this is lost, as in any serial port's overrun.
constexpr std::size_t kMostTypedAhead = 1024 * 1024;

// None of this is on a reader's stack, because the reader may be restarted as it waits.
struct Input {
  std::deque<char> typed;
  bool ended = false;
  LineEditor editor{port::console_write};
  WaitQueue readers;
};

/// Never destroyed, for a task is usually still waiting on it when the program exits.
Input& input() {
  static Input& instance = *new Input;
  return instance;
}

void (*transmit_hook)(char) = nullptr;
bool mid_line = false;

std::optional<char> await_character() {
  Input& in = input();
  if (in.typed.empty()) in.editor.show();
  while (in.typed.empty() && !in.ended) in.readers.wait();
  if (in.typed.empty()) return std::nullopt;
  const char character = in.typed.front();
  in.typed.pop_front();
  return character;
}

const char* reason(port::Errno error) {
  using enum port::Errno;
  switch (error) {
    case none:
      return "no error";
    case invalid_id:
      return "no such object";
    case unavailable:
      return "the call would have to wait";
    case timeout:
      return "timed out";
    case invalid:
      return "invalid argument";
    case no_resources:
      return "out of resources";
    case address_in_use:
      return "address already in use";
    case address_unavailable:
      return "address not available";
    case unreachable:
      return "network is unreachable";
    case not_connected:
      return "not connected";
    case connection_lost:
      return "connection refused or lost";
    default:
      return "unknown error";
  }
}

}  // namespace

void power_off_console() {
  Input& in = input();
  in.typed.clear();
  in.ended = false;
  in.readers.forget();
  in.editor.forget_history();
  transmit_hook = nullptr;
  mid_line = false;
}

void console_type(std::string_view text) {
  Input& in = input();
  const std::string_view taken = text.substr(0, kMostTypedAhead - in.typed.size());
  in.typed.insert(in.typed.end(), taken.begin(), taken.end());
  if (!taken.empty()) in.readers.wake_all();
}

void console_end_input() {
  input().ended = true;
  input().readers.wake_all();
}

bool console_is_exhausted() {
  return input().ended && input().typed.empty();
}

void console_fresh_line() {
  if (mid_line) port::console_write("\n");
}

void console_forget_history() {
  input().editor.forget_history();
}

}  // namespace host

namespace port {

void console_write(std::string_view text) {
  if (text.empty()) return;
  host::mid_line = text.back() != '\n' && !text.ends_with("\n\r");
  host::events().console(text);
  if (host::transmit_hook == nullptr) return;
  for (const char character : text) host::transmit_hook(character);
}

void console_transmit_hook(void (*hook)(char)) {
  host::transmit_hook = hook;
}

int vprintf(const char* format, std::va_list arguments) {
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  std::string text(std::max(length, 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  console_write(text);
  return length;
}

int printf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = port::vprintf(format, arguments);
  va_end(arguments);
  return length;
}

void perror(const char* text) {
  port::printf("%s: %s\n", text, host::reason(errnoGet()));
}

std::optional<std::string_view> console_read_line(std::span<char> buffer, Echo echo) {
  using Progress = host::LineEditor::Progress;
  host::LineEditor& editor = host::input().editor;
  editor.begin(echo == Echo::on);
  Progress progress = Progress::editing;
  while (progress == Progress::editing) {
    const auto character = host::await_character();
    progress = character ? editor.take(*character) : editor.take_end_of_input();
  }
  if (progress == Progress::ended) return std::nullopt;
  return std::string_view(buffer.data(), editor.line().copy(buffer.data(), buffer.size()));
}

}  // namespace port
