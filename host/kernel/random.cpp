// Random numbers: the host's own, or a repeatable stream once there is a seed.
#include "port/random.h"

#include <sys/random.h>

#include <cerrno>
#include <optional>
#include <random>

#include "host/kernel/simulation.h"

namespace host {
namespace {

// random_bytes draws from seeded once seed_random has been called, and from the system before
// that. rand has a generator of its own, which takes its seed from random_bytes unless srand gave
// one.
constexpr unsigned kRandRange = 32768;

std::optional<std::mt19937_64> seeded;
std::optional<std::minstd_rand> ordinary;

}  // namespace

void seed_random(std::uint64_t seed) {
  seeded.emplace(seed);
  // Makes the next rand seed itself from the new stream, so its numbers repeat too.
  ordinary.reset();
}

}  // namespace host

namespace port {

using namespace host;

void random_bytes(base::MutableBytes out) {
  if (seeded) {
    for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>((*seeded)());
    return;
  }
  while (!out.empty()) {
    const ssize_t got = getrandom(out.data(), out.size(), 0);
    // A signal may interrupt the call, and it may fill only part of the buffer; the loop asks for
    // the rest.
    if (got < 0 && errno != EINTR) panic("the host has no random numbers");
    if (got > 0) out = out.subspan(static_cast<std::size_t>(got));
  }
}

void srand(unsigned seed) {
  ordinary.emplace(seed);
}

int rand() {
  if (!ordinary) {
    std::array<std::uint8_t, 4> seed{};
    random_bytes(seed);
    ordinary.emplace(base::ByteReader(seed).be32());
  }
  return static_cast<int>((*ordinary)() % kRandRange);
}

}  // namespace port
