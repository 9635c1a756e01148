// One measurement for each figure, each on telephones of its own.
#include "lab/bench/figures.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "lab/bench/office.h"
#include "lab/bench/usage.h"
#include "lab/sound.h"

namespace lab::bench {
namespace {

using namespace std::chrono_literals;

/// How many times the simulated delays are tried. The worst counts.
constexpr int kTries = 20;

Seconds wall_time_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::steady_clock::now() - start;
}

void start_calls(Office& office, std::size_t telephones) {
  office.plug_in(telephones);
  office.await_registration();
  office.connect_in_pairs();
}

double idle_speed(std::size_t /*telephones*/) {
  constexpr Time kStretch = 1h;
  Office office;
  office.plug_in(1);
  office.await_registration();
  return kStretch / wall_time_of([&] { office.lab.run(kStretch); });
}

double call_speed(std::size_t /*telephones*/) {
  constexpr Time kStretch = 2min;
  Office office(Clock::manual, Srtp::tag80);
  start_calls(office, 2);
  return kStretch / wall_time_of([&] { office.talk(kStretch); });
}

/// The share of each end of the call, which does the same work as the other. Others' work slows a
/// shared machine down by fits, so the stretch is measured in parts, and the middle one counts.
double share_of_a_core(std::size_t /*telephones*/) {
  constexpr std::size_t kParts = 5;
  constexpr Time kPart = 4s;
  Office office(Clock::real);
  start_calls(office, 2);
  const auto both = [&] {
    return processor_time(office.phone(0)) + processor_time(office.phone(1));
  };
  std::array<double, kParts> shares{};
  for (double& share : shares) {
    const Seconds before = both();
    office.talk(kPart);
    share = 100 * (both() - before) / 2 / kPart;
  }
  std::ranges::nth_element(shares, shares.begin() + kParts / 2);
  return shares[kParts / 2];
}

double memory_in_a_call(std::size_t /*telephones*/) {
  constexpr double kMegabyte = 1024 * 1024;
  Office office(Clock::manual, Srtp::tag80);
  start_calls(office, 2);
  office.talk(30s);
  return static_cast<double>(private_memory(office.phone(0))) / kMegabyte;
}

double key_delay(std::size_t /*telephones*/) {
  Office office;
  office.plug_in(1);
  office.await_registration();
  Time worst{};
  for (int attempt = 0; attempt < kTries; ++attempt) {
    office.phone(0).key_down("0");
    // Each release falls elsewhere between two scans of the keypad.
    office.lab.run(100ms + Time(attempt));
    office.server.forget_reports();
    office.phone(0).key_up("0");
    const Time released = office.lab.now();
    office.await("report a key", [&] { return !office.server.reports(kEventReport).empty(); });
    worst = std::max(worst, office.server.reports(kEventReport).front().at - released);
    office.lab.run(1s);
  }
  return static_cast<double>(worst.count());
}

double voice_delay(std::size_t /*telephones*/) {
  constexpr Time kPeriod = 503ms;  // Each pip falls elsewhere in its packet.
  Office office;
  const auto mic = office.lab.folder() / "pips.wav";
  const auto earpiece = office.lab.folder() / "heard.wav";
  std::vector<std::int16_t> pip = Sound::tone(1000, -15, 100ms).samples();
  pip.resize(kPeriod.count() * Sound::kSamplesPerMs);
  Sound(pip).write(mic);
  office.plug_in(1, {.mic = mic});
  Sound::tone(1000, Sound::kFloor).write(office.lab.folder() / "silence.wav");
  office.plug_in(1, {.mic = office.lab.folder() / "silence.wav", .earpiece = earpiece});
  office.await_registration();
  office.connect_in_pairs();

  const Time from = (office.lab.now() / kPeriod + 1) * kPeriod;
  office.talk((kTries + 1) * kPeriod);
  office.phone(1).switch_off();
  const auto pips = Sound::read(earpiece).between(from, from + kTries * kPeriod).bursts(-35);
  if (pips.size() != kTries) throw std::runtime_error("the far end did not hear each pip once");
  Time worst{};
  for (const Sound::Burst& heard : pips) worst = std::max(worst, heard.start % kPeriod);
  return static_cast<double>(worst.count());
}

double time_to_register(std::size_t telephones) {
  Office office;
  office.plug_in(telephones);
  return Seconds(office.await_registration()).count();
}

/// The processor time of lab and telephones for a stretch of talk, shared out among the telephones.
Seconds cost_of_each(std::size_t telephones) {
  Office office;
  start_calls(office, telephones);
  const Seconds before = processor_time(office.lab);
  office.talk(10s);
  return (processor_time(office.lab) - before) / telephones;
}

/// 1 is linear growth, and 10 quadratic.
double growth_of_cost(std::size_t telephones) {
  return cost_of_each(telephones) / cost_of_each(std::max<std::size_t>(telephones / 20, 1) * 2);
}

using enum Figure::Bound;

constexpr std::array<Figure, 8> kFigures{{
    {"idle", "a registered, idle telephone on the manual clock", at_least, 1000, "x real time",
     idle_speed},
    {"call", "two telephones in a G.711 SRTP call, in lockstep", at_least, 50, "x real time",
     call_speed},
    {"core", "a G.711 call on the real clock, no sound card", at_most, 0.5, "% of a core",
     share_of_a_core},
    {"memory", "private memory in a call, the flash file aside", at_most, 4, "MB",
     memory_in_a_call},
    {"key", "key released to its datagram, simulated", at_most, 34, "ms", key_delay},
    {"voice", "microphone to far earpiece, simulated", at_most, 60, "ms", voice_delay},
    {"crowd", "a crowd powered on together has registered", at_most, 30, "s", time_to_register},
    {"growth", "cost of a call among all, against among a tenth", at_most, 1.5, "x",
     growth_of_cost},
}};

}  // namespace

std::span<const Figure> figures() {
  return kFigures;
}

}  // namespace lab::bench
