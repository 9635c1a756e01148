// The developer shell behind the prompt "MXP>", and the print routines of its commands.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace orv {

/// The words of a command line; word 0 is the command. Each is followed by a NUL.
using dbg_args = std::span<const std::string_view>;
/// Runs in the task of whoever called `dbgcmd`.
using dbg_cmd_handler = int (*)(dbg_args argv);

/// Adds a command during the start-up. The texts are not copied. Returns 0 when the table is full.
int kv_add_cmd(const char* name, dbg_cmd_handler handler, const char* help);

/// Runs one command line, or without one prompts for lines until "exit" or "dbgexit". Returns 0.
int dbgcmd(std::optional<std::string_view> line);

/// Returns the command's result, and 0 for an empty line or an unknown command.
int XdbgCmdExecute(dbg_args argv);

int XdbgPutS(std::string_view text);
[[gnu::format(printf, 1, 2)]] int XdbgPrintf(const char* format, ...);
/// Cuts the text to the buffer. Returns the number of characters stored.
[[gnu::format(printf, 2, 3)]] int Xsprintf(std::span<char> buffer, const char* format, ...);

/// Asked during long outputs: not 0 when the user wants them stopped.
int XdbgCheckBreak();

/// Compares without regard to case; 0 when the texts are equal.
int stricmp(std::string_view a, std::string_view b);

}  // namespace orv
