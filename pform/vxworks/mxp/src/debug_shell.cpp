// The developer shell's command tables, line splitter and prompt.
#include "pform/vxworks/mxp/src/debug_shell.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "pform/vxworks/mxp/src/debug_commands.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::size_t kLongestLine = 255;
constexpr std::size_t kMostWords = 100;
constexpr std::size_t kMostUserCommands = 49;

// One byte longer than the longest line, so that its last word ends in a NUL too.
using LineBuffer = std::array<char, kLongestLine + 1>;
using Words = std::array<std::string_view, kMostWords>;

struct dbg_cmd_entry {
  const char* name;
  dbg_cmd_handler handler;
  const char* help;
};

int XdbgHelpDisp(dbg_args argv);
int XdbgEchoCmd(dbg_args argv);

constexpr dbg_cmd_entry MXDebugCmdTable[] = {
    {"?", XdbgHelpDisp, "Displays Command Help Table"},
    {"help", XdbgHelpDisp, "Displays Command Help Table"},
    {"echo", XdbgEchoCmd, "Controls Command Line Echo"},
};

// Row 0 is a heading for the help. The rows behind it are kept in the order of their names.
constinit std::array<dbg_cmd_entry, kMostUserCommands> UserDebugCmdTable = {{
    {"-----------------------------", nullptr, "User Commands"},
    {"break", dbg_break_cmd, "Debug Breakpoint"},
    {"dump", dbg_dump_cmd, "Display memory:  <Start Address hex><No. of Words hex>"},
    {"exe", dbg_exe_cmd, "execute function:<Address hex><arg1 hex><arg2 hex><arg3 hex><arg4 hex>"},
    {"mod", dbg_modb_cmd, "Modify bytes:    <Start Address hex><Byte 1 hex>..<Byte N>"},
    {"spy", dbg_spy_cmd, "Set/Display Spy levels"},
    {"wait", dbg_wait_cmd, "wait <msec>"},
}};
std::size_t dbgCmdCount = 7;

std::uint32_t MXCmdEcho = 0;
SHELL_VARIABLE(MXCmdEcho);

std::array<std::span<const dbg_cmd_entry>, 2> tables_in_search_order() {
  return {std::span(UserDebugCmdTable).subspan(1, dbgCmdCount - 1), MXDebugCmdTable};
}

int XdbgHelpDisp(dbg_args) {
  const auto print = [](const dbg_cmd_entry& row) { XdbgPrintf("%23s %s\n", row.name, row.help); };
  XdbgPutS("MXP Debug Application Command List\n");
  print({"Command", nullptr, "Description"});
  std::ranges::for_each(MXDebugCmdTable, print);
  std::ranges::for_each(std::span(UserDebugCmdTable).first(dbgCmdCount), print);
  return 0;
}

int XdbgEchoCmd(dbg_args argv) {
  if (argv.size() > 1 && (argv[1] == "on" || argv[1] == "off")) {
    MXCmdEcho = argv[1] == "on" ? 1 : 0;
  } else {
    XdbgPutS("use: echo on|off\n");
  }
  return XdbgPutS(MXCmdEcho != 0 ? "dbgcmd mode command line echo on\n"
                                 : "dbgcmd mode command line echo off\n");
}

// Copies the line, up to any ';', into `buffer` with a NUL for each blank, and lists its words.
dbg_args XdbgParseLine(std::string_view line, LineBuffer& buffer, Words& words) {
  line = line.substr(0, std::min(line.find(';'), kLongestLine));
  buffer.fill('\0');
  std::ranges::transform(line, buffer.begin(), [](char c) {
    const bool blank = static_cast<unsigned char>(c) <= ' ' || c == '\x7F';
    return blank ? '\0' : c;
  });

  std::size_t count = 0;
  for (std::string_view rest(buffer.data(), line.size()); !rest.empty() && count < words.size();) {
    const std::string_view word = base::take_field(rest, '\0');
    if (!word.empty()) words[count++] = word;
  }
  return std::span(words).first(count);
}

int XdbgProcCmdLine(std::optional<std::string_view> one_line) {
  LineBuffer buffer{};
  Words words;
  if (one_line) return XdbgCmdExecute(XdbgParseLine(*one_line, buffer, words));

  XdbgPutS("Escaping to MXP command shell. Use 'dbgexit' to exit.\n");
  for (;;) {
    XdbgPutS("MXP>");
    std::array<char, kLongestLine> typed{};
    const std::optional<std::string_view> line = port::console_read_line(typed);
    if (!line) return 0;
    if (MXCmdEcho != 0) XdbgPrintf("%.*s\n", static_cast<int>(line->size()), line->data());

    const dbg_args argv = XdbgParseLine(*line, buffer, words);
    if (argv.empty() || argv[0].starts_with('#')) continue;
    if (stricmp(argv[0], "exit") == 0) return 0;
    if (stricmp(argv[0], "dbgexit") == 0) return static_cast<int>(argv.size());
    XdbgCmdExecute(argv);
  }
}

int dbgexit() {
  return XdbgPutS("not in MXP dbgcmd mode\n");
}
SHELL_ROUTINE(dbgexit);

}  // namespace

int kv_add_cmd(const char* name, dbg_cmd_handler handler, const char* help) {
  if (dbgCmdCount == UserDebugCmdTable.size()) return 0;
  std::size_t row = dbgCmdCount++;
  for (; row > 1 && std::string_view(name) <= UserDebugCmdTable[row - 1].name; --row) {
    UserDebugCmdTable[row] = UserDebugCmdTable[row - 1];
  }
  UserDebugCmdTable[row] = {name, handler, help};
  return 1;
}

int dbgcmd(std::optional<std::string_view> line) {
  XdbgProcCmdLine(line);
  return 0;
}
SHELL_ROUTINE(dbgcmd);

int XdbgCmdExecute(dbg_args argv) {
  if (argv.empty()) return 0;
  for (const auto table : tables_in_search_order()) {
    for (const dbg_cmd_entry& row : table) {
      if (stricmp(argv[0], row.name) == 0) return row.handler(argv);
    }
  }
  return XdbgPrintf("Unknown command %s\n", argv[0].data());
}

int XdbgPutS(std::string_view text) {
  port::console_write(text);
  return 0;
}

int XdbgPrintf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  port::vprintf(format, arguments);
  va_end(arguments);
  return 0;
}

int Xsprintf(std::span<char> buffer, const char* format, ...) {
  if (buffer.empty()) return 0;
  std::va_list arguments;
  va_start(arguments, format);
  const int wanted = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  return std::clamp(wanted, 0, static_cast<int>(buffer.size() - 1));
}

int XdbgCheckBreak() {
  return 0;
}

int stricmp(std::string_view a, std::string_view b) {
  const auto folded = [](std::string_view text, std::size_t index) {
    return index < text.size() ? static_cast<unsigned char>(base::to_lower(text[index])) : 0;
  };
  std::size_t index = 0;
  while (folded(a, index) != 0 && folded(a, index) == folded(b, index)) ++index;
  return folded(a, index) - folded(b, index);
}

}  // namespace orv
