// Two telephones live through faults drawn from a seed, and must call again after each.
//
// By default every fault comes once. ORV_SOAK_HOURS goes on for that much simulated time, and
// ORV_SOAK_SEED draws other faults at other moments.
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "lab/dhcp_server.h"
#include "tests/support/resources.h"
#include "tests/support/voice.h"

namespace tests {
namespace {

std::uint64_t from_environment(const char* name, std::uint64_t otherwise) {
  const char* const text = std::getenv(name);
  return text != nullptr ? std::stoull(text) : otherwise;
}

/// The lab and its telephones take turns, which is several times quicker on one processor.
void stay_on_this_processor() {
  cpu_set_t one{};
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
}

const std::uint64_t kSeed = from_environment("ORV_SOAK_SEED", 1);
// Hours may be fractions, such as 0.25. A text that is not a number of hours ends the program at
// once, rather than running a soak of some other length.
double hours_from_environment() {
  const char* const text = std::getenv("ORV_SOAK_HOURS");
  char* end = nullptr;
  const double hours = text != nullptr ? std::strtod(text, &end) : 0;
  if (text != nullptr && (end == text || *end != '\0' || !(hours >= 0))) {
    std::fprintf(stderr,
                 "ORV_SOAK_HOURS must be a number of hours, such as 2 or 0.25, not \"%s\"\n", text);
    std::exit(2);
  }
  return hours;
}

const std::chrono::duration<double, std::ratio<3600>> kDuration(hours_from_environment());

constexpr base::Ipv4Address kReserveAddress{192, 168, 100, 3};
/// Short enough for an outage to outlast it.
constexpr std::uint32_t kLeaseSeconds = 240;
/// DHCP's longest pause, a round of both servers, and the way back to the primary.
constexpr lab::Time kTimeToRecover = 150s;
/// The heap wavers by a few KB, and is 7 KB larger in a program that has been reset.
constexpr std::array<long, 2> kHeapSlack{8192, 16384};

class Soak : public WithCallServer, public testing::WithParamInterface<lab::Dialect> {
 protected:
  struct Fault {
    const char* name;
    void (Soak::*strike)();
  };

  Soak()
      : WithCallServer({.dialect = GetParam()}, {.seed = kSeed, .slack = 1s, .finest_step = 10ms}) {
  }

  void SetUp() override {
    stay_on_this_processor();
    install(201, {.image = "orv7750k"});
    install(202, {.image = "orv7730m", .settings = {{"NETWORK_MODE", "DHCP"}}});
    ASSERT_TRUE(comes_to_register(201) && comes_to_register(202));
    lab.run(10s);  // The start-up task ends.
    ASSERT_NO_FATAL_FAILURE(make_a_call());
    for (const int index : {0, 1}) at_first_.at(index) = resources_of(phone(index));
  }

  void TearDown() override {
    WithCallServer::TearDown();
    std::printf(
        "%d faults and %d calls in %lld simulated minutes; the heaps grew by at most %ld and %ld "
        "bytes\n",
        faults_, calls_, static_cast<long long>(lab.now() / 1min), most_growth_[0],
        most_growth_[1]);
    if (!HasFailure()) return;
    std::printf(
        "To replay: ORV_SOAK_SEED=%llu ORV_SOAK_HOURS=%g build/bin/system_tests "
        "--gtest_filter='*Soak*'\n",
        static_cast<unsigned long long>(kSeed), kDuration.count());
  }

  void live_through(const Fault& fault) {
    const bool in_a_call = between(0, 1) == 1;
    std::printf("%6lld s: %s %s\n", static_cast<long long>(lab.now() / 1s), fault.name,
                in_a_call ? "in a call" : "while idle");
    std::fflush(stdout);
    if (in_a_call) {
      ASSERT_NO_FATAL_FAILURE(connect());
    }
    lab.run(some_time(0s, 3s));
    (this->*fault.strike)();
    ++faults_;
    hang_up();
    lab.run(kTimeToRecover);
    // A server that missed a handset going down takes the line to be busy until it goes down again.
    for (const int index : {0, 1}) phone(index).lift();
    hang_up();
    ASSERT_NO_FATAL_FAILURE(make_a_call());
    for (const int index : {0, 1}) expect_unharmed(index);
  }

  // The faults. Each returns when it is over.

  void bad_network() {
    lab.lan().impair({.loss = between(5, 60) / 100.0,
                      .duplication = between(5, 50) / 100.0,
                      .jitter = some_time(0s, 200ms)});
    try_to_call();
    lab.run(some_time(1s, 20s));
    hang_up();
    lab.run(some_time(0s, 120s));
    lab.lan().impair({});
  }

  void pulled_cable() {
    lab::Telephone& victim = phone(between(0, 1));
    victim.set_link(lab::Port::lan, false);
    outage();
    victim.set_link(lab::Port::lan, true);
  }

  /// The DHCP server goes with it.
  void dead_primary() {
    host.set_running(false);
    outage();
    host.set_running(true);
  }

  void dead_servers() {
    reserve_host_.set_running(false);
    dead_primary();
    reserve_host_.set_running(true);
  }

  void hung_dsp() {
    phone(between(0, 1)).fault("dsp-hang");
    lab.run(some_time(0s, 3s));
  }

  /// Only the second telephone ever loses its power or its lease, so that the first shows a slow
  /// leak.
  void power_cut() {
    phone(1).power_cycle();
    ++power_cuts_;
    lab.run(some_time(0s, 5s));
  }

  void power_cut_while_saving() {
    phone(1).cut_power_after(between(0, 40));
    ++power_cuts_;
    const auto& resets = phone(1).history().resets;
    for (const std::size_t before = resets.size(); resets.size() == before;) {
      phone(1).shell("sys_setenv \"NOTE\", \"" + std::to_string(between(0, 1'000'000)) + '"');
    }
  }

  void run() {
    std::array<Fault, 7> faults{{{"lost and duplicated frames", &Soak::bad_network},
                                 {"a pulled cable", &Soak::pulled_cable},
                                 {"a dead primary server", &Soak::dead_primary},
                                 {"dead servers", &Soak::dead_servers},
                                 {"a hung DSP", &Soak::hung_dsp},
                                 {"a power cut", &Soak::power_cut},
                                 {"a power cut while saving", &Soak::power_cut_while_saving}}};
    do {
      std::ranges::shuffle(faults, random_);
      for (const Fault& fault : faults) {
        live_through(fault);
        if (HasFailure()) return;
        if (lab.now() < kDuration) lab.run(some_time(0min, 10min));
      }
    } while (lab.now() < kDuration);
  }

 private:
  int between(int least, int most) { return std::uniform_int_distribution(least, most)(random_); }
  lab::Time some_time(lab::Time least, lab::Time most) {
    return lab::Time(between(static_cast<int>(least.count()), static_cast<int>(most.count())));
  }

  lab::Telephone& phone(int index) { return *lab.telephones().at(index); }

  void install(int number, lab::TelephoneSetup setup) {
    setup.settings.insert(
        {{"SYSTEM_IP_2", kReserveAddress.text().c_str()}, {"PHONE_ID_2", std::to_string(number)}});
    count_heap_exactly(setup);
    start(extension(number, setup));
  }

  /// From a blink to longer than a lease. Nobody holds on to a dead call for all of it.
  void outage() {
    const lab::Time length = some_time(100ms, std::array{2s, 40s, 400s}.at(between(0, 2)));
    const lab::Time patience = std::min(length, some_time(1s, 40s));
    lab.run(patience);
    if (patience == length) return;
    hang_up();
    lab.run(length - patience);
  }

  void try_to_call() {
    server.setup().voice = {.codec = static_cast<lab::Codec>(between(0, 2)),
                            .packet_ms = 10 * between(2, 3),
                            .srtp = static_cast<lab::Srtp>(between(0, 2))};
    const int caller = between(0, 1);
    phone(caller).lift();
    phone(caller).dial(caller == 0 ? "202" : "201");
    lab.run(some_time(500ms, 2s));
    phone(1 - caller).lift();
  }

  void connect() {
    try_to_call();
    lab.run(1s);
    ASSERT_EQ(server.exchange().state("201"), lab::LineState::talking);
    ASSERT_TRUE(phone(0).shows("Talking to 202") && phone(1).shows("Talking to 201"));
    ++calls_;
  }

  void hang_up() {
    for (const int index : {0, 1}) phone(index).hang_up();
  }

  void make_a_call() {
    ASSERT_NO_FATAL_FAILURE(connect());
    // As many as the longest packet time gives: the order that shortened it may have been lost.
    const auto a_stream = testing::Pair(testing::_, testing::Ge(30));
    ASSERT_THAT(voice_packets_in_a_second(), testing::ElementsAre(a_stream, a_stream));
    hang_up();
    ASSERT_THAT(voice_packets_in_a_second(), testing::IsEmpty());
  }

  /// By their sender.
  std::map<std::string, int> voice_packets_in_a_second() {
    const lab::Capture capture(lab.lan());
    lab.run(1s);
    std::map<std::string, int> counts;
    for (const lab::SeenFrame& frame : capture.frames()) {
      const auto datagram = lab::read_udp(frame.bytes);
      if (datagram && datagram->to.port == lab::kMediaPort &&
          datagram->to.address != kServerAddress) {
        ++counts[datagram->from.address.text().c_str()];
      }
    }
    return counts;
  }

  /// The lease that follows an expired one reboots the telephone.
  std::size_t leases_lost() {
    constexpr std::string_view kNotice = "Reboot because of change current ip";
    const std::string& console = phone(1).console();
    std::size_t count = 0;
    for (auto at = console.find(kNotice); at != std::string::npos;
         at = console.find(kNotice, at + 1))
      ++count;
    return count;
  }

  void expect_unharmed(int index) {
    SCOPED_TRACE(testing::Message() << "telephone " << index + 1);
    EXPECT_EQ(phone(index).history().resets.size(), index == 0 ? 0 : power_cuts_ + leases_lost());
    const Resources now = resources_of(phone(index));
    EXPECT_EQ(now.objects, at_first_.at(index).objects);
    const long growth = now.heap - at_first_.at(index).heap;
    EXPECT_LT(growth, kHeapSlack.at(index));
    most_growth_.at(index) = std::max(most_growth_.at(index), growth);
  }

  std::mt19937_64 random_{kSeed};
  lab::DhcpServer dhcp_{host, {.routers = {{192, 168, 100, 1}}, .lease_seconds = kLeaseSeconds}};
  lab::IpHost reserve_host_{lab.lan(), kReserveAddress};
  lab::CallServer reserve_{reserve_host_, {.dialect = GetParam()}};
  std::array<Resources, 2> at_first_;
  std::size_t power_cuts_ = 0;
  int faults_ = 0;
  int calls_ = 0;
  std::array<long, 2> most_growth_{};
};

TEST_P(Soak, AfterEachFaultBothTelephonesCallAgainAndHoldNoMore) {
  run();
}

INSTANTIATE_TEST_SUITE_P(Both, Soak, kDialects, dialect_name);

}  // namespace
}  // namespace tests
