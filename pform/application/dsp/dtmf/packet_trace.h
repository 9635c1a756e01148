// A trace in memory, for following the RFC 2833 sender without the console's delay.
#pragma once

namespace orv {

/// Set from the shell; the sender traces only then.
extern bool trace_rtp_dtmf;

/// Appends an entry while the shell's `trace_level` is `level`. It never waits.
[[gnu::format(printf, 2, 3)]] void trace(int level, const char* format, ...);

}  // namespace orv
