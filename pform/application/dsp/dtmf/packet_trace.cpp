// The trace in memory, and the shell's aids for looking at packets.
#include "pform/application/dsp/dtmf/packet_trace.h"

#include <algorithm>
#include <array>
#include <cstdarg>

#include "base/address.h"
#include "port/bus.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

bool trace_rtp_dtmf = false;

namespace {

constexpr std::size_t kLongestEntry = 510;
/// Past this many bytes the trace is full, which leaves room for the longest entry.
constexpr std::size_t kFullAfter = 0xFFE00;
constexpr std::size_t kLongestDump = 0x4000;
constexpr std::size_t kWidestLine = 64;

std::array<char, 0x100000> trace_buf;
std::size_t trace_position = 0;
int trace_count = 0;
int trace_level = 0;
/// A full buffer starts again; otherwise it takes no more.
bool trace_opt = false;

void trace_init() {
  trace_level = 0;
  trace_opt = false;
  trace_position = 0;
  trace_count = 0;
}

/// Prints the entry with that running count. Returns 0 when the buffer does not hold it.
int trace_printf(int count) {
  const std::string_view entries(trace_buf.data(), trace_position);
  const std::size_t start = entries.find(base::FixedText<15>::format("\n[%05d]", count));
  if (start == std::string_view::npos) return 0;
  const std::size_t next = entries.find(base::FixedText<15>::format("\n[%05d]", count + 1U), start);
  port::console_write(entries.substr(start, next - start));
  return 1;
}

void dump_line(port::Address address, unsigned offset, std::size_t count, std::size_t width) {
  base::FixedText<kWidestLine> characters;
  std::array<std::uint8_t, kWidestLine> buffer{};
  const base::MutableBytes bytes = std::span(buffer).first(count);
  port::read_block(address + offset, bytes);
  port::printf("\n+%02x | ", offset);
  for (const std::uint8_t byte : bytes) {
    port::printf("%02x ", byte);
    characters.push_back(byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.');
  }
  const int missing = static_cast<int>(width - count);
  port::printf("%*s|%s%*s", 3 * missing, "", characters.c_str(), missing, "");
}

void dump(port::Address address, std::size_t size, std::size_t bytes_per_line) {
  const std::size_t width = bytes_per_line == 0 ? 16 : std::min(bytes_per_line, kWidestLine);
  size = std::min(size, kLongestDump);
  for (std::size_t offset = 0; offset < size; offset += width) {
    dump_line(address, offset, std::min(width, size - offset), width);
  }
  port::printf("\n");
}

void mMEM_Dump(const char* title, port::Address address, int size) {
  port::printf(">>> | %s, size=%d", title, size);
  dump(address, std::max(size, 0), 0);
}

void printIPAddresses(std::uint32_t source, std::uint32_t destination) {
  port::printf("\n    source ip: %s,  dest ip: %s\n", base::Ipv4Address(source).text().c_str(),
               base::Ipv4Address(destination).text().c_str());
}

}  // namespace

void trace(int level, const char* format, ...) {
  if (level != trace_level) return;
  if (trace_position > kFullAfter) {
    if (!trace_opt) return;
    trace_position = 0;
  }
  auto entry = base::FixedText<kLongestEntry>::format("\n[%05d]", trace_count++);
  std::va_list arguments;
  va_start(arguments, format);
  entry.append(base::FixedText<kLongestEntry>::vformat(format, arguments));
  va_end(arguments);
  std::ranges::copy(entry.view(), trace_buf.begin() + trace_position);
  trace_position += entry.size();
}

SHELL_VARIABLE(trace_rtp_dtmf);
SHELL_VARIABLE(trace_level);
SHELL_VARIABLE(trace_opt);
SHELL_ROUTINE(trace_init);
SHELL_ROUTINE(trace_printf);
SHELL_ROUTINE(dump);
SHELL_ROUTINE(mMEM_Dump);
SHELL_ROUTINE(printIPAddresses);

}  // namespace orv
