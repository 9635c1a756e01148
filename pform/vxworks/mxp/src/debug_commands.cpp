// The built-in commands: memory, calls, waits and trace thresholds.
#include "pform/vxworks/mxp/src/debug_commands.h"

#include <algorithm>
#include <array>

#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/bus.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::uint32_t kWordsPerLine = 8;
constexpr std::uint32_t kWaitUntilResumed = 65535;
constexpr std::array kLevelKeywords = {"INFO", "ENTER", "EVENT", "MINOR", "MAJOR", "FATAL", "OFF"};

// A word that is missing, or is no number, reads as 0.
std::uint32_t hex_argument(dbg_args argv, std::size_t index) {
  return index < argv.size() ? base::leading_number<std::uint32_t>(argv[index], 16) : 0;
}

bool starts_with_letter(std::string_view word) {
  const char first = base::to_upper(word.front());
  return first >= 'A' && first <= 'Z';
}

void print_spy_usage() {
  XdbgPutS(
      "SPY Debug Commands:\n"
      "  spy           -- Show table\n"
      "  spy key       -- Show level of key specfied\n"
      "  spy key level -- Set level\n"
      "  spy -l        -- Show possible levels\n"
      "  spy default   -- Set levels to default\n");
}

void print_spy_header() {
  const auto print_rule = [] {
    constexpr const char* kRule = "------------------------------------------------";
    XdbgPrintf("----- %-16.16s  %-24.24s  %-24.24s\r\n", kRule, kRule, kRule);
  };
  print_rule();
  XdbgPrintf("      %-16s  %-24s  %-20s\r\n", "Key", "Level", "Destination");
  print_rule();
}

void print_spy_key(int key) {
  if (key < 0 || key >= kSpyTableRows) return;
  const SpyKeyInfo& row = *MXSpyKeyInfo(static_cast<SpyKey>(key));
  if (row.name.empty()) return;
  XdbgPrintf("(%3d) %-16s  %-24s  %-24s\r\n", key, row.name.c_str(), MXSpyLevelsDesc(row.level),
             "dbgPort");
}

// A number is not checked here; only a name can be unknown.
std::optional<int> spy_key_named(std::string_view word) {
  if (!starts_with_letter(word)) return base::leading_number(word);
  for (SpyKey key = 1; key < kSpyTableRows; ++key) {
    if (base::equal_ignoring_case(word, kv_spy_get_name(key))) return key;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> spy_level_named(std::string_view word) {
  if (!starts_with_letter(word)) return base::leading_number<std::uint32_t>(word);
  for (std::uint32_t level = 0; level < kLevelKeywords.size(); ++level) {
    const std::string_view keyword = kLevelKeywords[level];
    for (std::size_t at = 0; at < word.size(); ++at) {
      if (base::equal_ignoring_case(word.substr(at, keyword.size()), keyword)) return level;
    }
  }
  return std::nullopt;
}

int show_or_set_spy_key(std::string_view key_word, dbg_args level_word) {
  const std::optional<int> key = spy_key_named(key_word);
  if (key && level_word.empty()) {
    print_spy_header();
    print_spy_key(*key);
    return 0;
  }
  if (!key || *key < 0 || *key >= kSpyTableRows) return XdbgPutS("spy key not found.\n");
  const std::optional<std::uint32_t> level = spy_level_named(level_word.front());
  if (!level) return XdbgPutS("spy level not found.\n");
  return XspySetLevel(static_cast<SpyKey>(*key), *level);
}

}  // namespace

int dbg_break_cmd(dbg_args) {
  return 0;
}

int dbg_dump_cmd(dbg_args argv) {
  if (argv.size() < 2) return 0;
  if (mxp_tcb* task = nullptr; XtIdentify("XDBG", &task) != MXP_OK) {
    Xspy(kSpyAllKeys, SPY_MAJOR, "ROOT: XtIdentify Didn't Properly Identify XDBG.");
  }
  port::Address address = hex_argument(argv, 1) & ~1U;
  const std::uint32_t words = std::max(hex_argument(argv, 2), std::uint32_t{1});
  for (std::uint32_t lines = (words - 1) / kWordsPerLine + 1; lines > 0; --lines) {
    XdbgPrintf("%08lX  ", static_cast<unsigned long>(address));
    for (std::uint32_t word = 0; word < kWordsPerLine; ++word, address += 2) {
      XdbgPrintf("  %04X", port::read16(address));
    }
    XdbgPutS("\r\n");
    XtSleep(nullptr, 1);
    if (XdbgCheckBreak() != 0) break;
  }
  return 0;
}

int dbg_exe_cmd(dbg_args argv) {
  if (argv.size() < 2) return XdbgPutS("no addr..");
  const std::array<std::uint32_t, 4> arguments = {hex_argument(argv, 2), hex_argument(argv, 3),
                                                  hex_argument(argv, 4), 0};
  const auto result = port::shellCallAddress(hex_argument(argv, 1), arguments);
  if (!result) return XdbgPutS("no routine that takes numbers at that address\n");
  return XdbgPrintf(" ret value= %x", static_cast<unsigned>(*result));
}

int dbg_modb_cmd(dbg_args argv) {
  port::Address address = hex_argument(argv, 1);
  for (std::size_t index = 2; index < argv.size(); ++index) {
    port::write8(address++, static_cast<std::uint8_t>(hex_argument(argv, index)));
  }
  return 0;
}

int dbg_spy_cmd(dbg_args argv) {
  if (argv.size() == 1) {
    print_spy_usage();
    print_spy_header();
    for (int key = 1; key < kSpyTableRows; ++key) print_spy_key(key);
  } else if (argv.size() > 3) {
    print_spy_usage();
  } else if (argv.size() == 2 && argv[1] == "-l") {
    for (int level = SPY_INFO; level <= static_cast<int>(SPY_OFF); ++level) {
      XdbgPrintf("%d => %s\n", level, MXSpyLevelsDesc(static_cast<std::uint32_t>(level)));
    }
  } else if (argv.size() == 2 && argv[1] == "default") {
    XspyRestoreLevels();
  } else {
    show_or_set_spy_key(argv[1], argv.subspan(2));
  }
  return 0;
}

int dbg_wait_cmd(dbg_args argv) {
  if (argv.size() < 2) return XdbgPutS("wait <msec> :  No time specified\n");
  const std::uint32_t milliseconds = hex_argument(argv, 1);
  if (milliseconds == kWaitUntilResumed) return XtSleep(nullptr, port::WAIT_FOREVER);
  const std::int64_t ticks = (std::int64_t{milliseconds} * port::sysClkRateGet() + 999) / 1000;
  return XtSleep(nullptr, static_cast<port::Ticks>(std::clamp<std::int64_t>(ticks, 1, INT32_MAX)));
}

}  // namespace orv
