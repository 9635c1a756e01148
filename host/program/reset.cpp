// Executing the program anew, and the memory file that carries what is kept.
#include "host/program/reset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "host/kernel/simulation.h"

namespace host {
namespace {

/// Names the descriptor of the memory file.
constexpr const char* kHandOverVariable = "ORV_KEPT_ACROSS_RESET";

using Keepsakes = std::map<std::string, std::string, std::less<>>;

// Only the pointer is stored, so the array must last until the last reset.
char* const* arguments = nullptr;
std::function<void(ResetCause)> prepare_reset;
// Filled during `prepare_reset` and written by `hand_over`. It starts empty in each process, so
// what should last over two resets must be kept anew each time.
Keepsakes outgoing;

/// The file is a row of names and texts, each behind its length.
void write_field(int file, std::string_view text) {
  // The length takes four bytes, the highest first: "program.now" becomes 0, 0, 0, 11 and its 11
  // letters.
  std::vector<std::uint8_t> field(sizeof(std::uint32_t) + text.size());
  base::ByteWriter(field).be32(static_cast<std::uint32_t>(text.size())).text(text);
  if (write(file, field.data(), field.size()) != std::ssize(field)) panic("no memory for a reset");
}

void hand_over() {
  // Without the close-on-exec flag, the file stays open through `execv`. Its number travels in the
  // environment.
  const int file = memfd_create("kept", 0);
  for (const auto& [name, text] : outgoing) {
    write_field(file, name);
    write_field(file, text);
  }
  setenv(kHandOverVariable, std::to_string(file).c_str(), 1);
}

Keepsakes take_over() {
  const char* const variable = std::getenv(kHandOverVariable);
  if (variable == nullptr) return {};
  const int file = base::leading_number(variable);
  // Programs started from this one should not inherit a number that means nothing to them.
  unsetenv(kHandOverVariable);
  std::vector<std::uint8_t> bytes(std::max<off_t>(lseek(file, 0, SEEK_END), 0));
  // Reads from offset 0 explicitly, because the descriptor's own offset stands at the end.
  if (pread(file, bytes.data(), bytes.size(), 0) != std::ssize(bytes)) return {};
  close(file);

  Keepsakes kept;
  for (base::ByteReader reader(bytes); reader.remaining() > 0;) {
    const std::string name(base::as_text(reader.bytes(reader.be32())));
    kept[name] = base::as_text(reader.bytes(reader.be32()));
  }
  return kept;
}

}  // namespace

void arrange_resets(char* const* argv, std::function<void(ResetCause)> prepare) {
  arguments = argv;
  prepare_reset = std::move(prepare);
  // After a reset, the process would otherwise be listed as "exe".
  prctl(PR_SET_NAME, program_invocation_short_name);
}

// The event goes out first, while the control socket is still served by this process.
// `prepare_reset` must then finish before `hand_over` writes what it kept.
void reset_board(ResetCause cause) {
  events().reset(cause);
  if (!prepare_reset) panic("the board was reset");
  prepare_reset(cause);
  hand_over();
  // Returns only on failure. The link leads to the running executable, whatever `argv[0]` says.
  execv("/proc/self/exe", arguments);
  panic("the program cannot execute itself for a reset");
}

void keep_text(std::string_view name, std::string_view text) {
  outgoing[std::string(name)] = text;
}

void keep_number(std::string_view name, std::int64_t number) {
  keep_text(name, std::to_string(number));
}

void keep_descriptor(std::string_view name, int descriptor) {
  // Clears close-on-exec; the number is kept only if that worked.
  if (fcntl(descriptor, F_SETFD, 0) == 0) keep_number(name, descriptor);
}

std::optional<std::string> kept_text(std::string_view name) {
  // The file is read once, at the first question; later ones use the same map.
  static const Keepsakes incoming = take_over();
  const auto found = incoming.find(name);
  if (found == incoming.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int64_t> kept_number(std::string_view name) {
  return base::parse_number<std::int64_t>(kept_text(name).value_or(""));
}

std::optional<int> kept_descriptor(std::string_view name) {
  const auto descriptor = base::parse_number<int>(kept_text(name).value_or(""));
  // Sets the flag again, so the descriptor outlasts a further reset only if it is kept again.
  if (descriptor) fcntl(*descriptor, F_SETFD, FD_CLOEXEC);
  return descriptor;
}

}  // namespace host
