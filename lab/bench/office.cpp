// Bringing many telephones into service, and into calls.
#include "lab/bench/office.h"

#include <stdexcept>

#include "lab/sound.h"

namespace lab::bench {
namespace {

using namespace std::chrono_literals;

constexpr base::Ipv4Address kServerAddress{10, 77, 0, 2};
// With at most 800 telephones the numbers run from 200 to 999. All have three digits, which the
// dialling in `connect_in_pairs` relies on.
constexpr std::size_t kFirstNumber = 200;
constexpr Time kPatience = 120s;
/// How long a hand rests on a key, and between one move and the next.
constexpr Time kHandTime = 100ms;
constexpr Time kTimeToSettle = 1s;

std::string number_of(std::size_t index) {
  return std::to_string(kFirstNumber + index);
}

}  // namespace

// The members are built in the order the class declares them: the host needs the lab's LAN, and
// both servers need the host.
Office::Office(Clock clock, Srtp srtp)
    : lab({.clock = clock}),
      host(lab.lan(), kServerAddress),
      dhcp(host, {.first = {10, 77, 1, 1},
                  .pool_size = kMostTelephones,
                  .mask = {255, 255, 0, 0},
                  .routers = {kServerAddress}}),
      server(host, {.voice = {.srtp = srtp}}) {}

// Numbers follow on from the telephones already there, as `size()` grows with each one added. Any
// `settings` that the caller put in `setup` are replaced.
void Office::plug_in(std::size_t count, TelephoneSetup setup) {
  if (setup.mic.empty()) {
    // One file serves the whole batch. It is named after the batch's first number, so a later
    // batch writes a file of its own.
    setup.mic = lab.folder() / ("tone" + number_of(size()) + ".wav");
    Sound::tone(440, -15).write(setup.mic);
  }
  for (; count > 0; --count) {
    setup.settings = {{"NETWORK_MODE", "DHCP"},
                      {"SYSTEM_IP", kServerAddress.text().c_str()},
                      {"PHONE_ID", number_of(size())},
                      {"PHONE_PASS", Account{}.password}};
    lab.add_telephone(setup);
  }
}

Time Office::await_registration() {
  await_all("register", [&](std::size_t index) { return server.has_registered(number_of(index)); });
  // Taken before the lab settles, so that the extra second does not count as time to register.
  const Time registered = lab.now();
  lab.run(kTimeToSettle);
  return registered;
}

void Office::connect_in_pairs() {
  // Makes one move at every caller and only then lets time pass, so all pairs act at the same
  // simulated moment. With four telephones the callers are 0 and 2.
  const auto in_each_pair = [&](const std::function<void(std::size_t caller)>& move) {
    for (std::size_t caller = 0; caller + 1 < size(); caller += 2) move(caller);
    lab.run(kHandTime);
  };
  in_each_pair([&](std::size_t caller) { phone(caller).set_hook(true); });
  lab.run(kTimeToSettle);
  // Goes digit by digit: telephone 0 calls telephone 1 by pressing 2, 0 and 1, each pressed and
  // released before the next.
  for (std::size_t place = 0; place < number_of(0).size(); ++place) {
    const auto digit = [&](std::size_t caller) { return number_of(caller + 1).substr(place, 1); };
    in_each_pair([&](std::size_t caller) { phone(caller).key_down(digit(caller)); });
    in_each_pair([&](std::size_t caller) { phone(caller).key_up(digit(caller)); });
  }
  in_each_pair([&](std::size_t caller) { phone(caller + 1).set_hook(true); });
  await_all("connect", [&](std::size_t index) { return phone(index).shows("Talking"); });
  lab.run(kTimeToSettle);
}

void Office::talk(Time duration) {
  std::size_t packets = 0;
  const auto count = [&](base::Bytes frame) {
    const auto datagram = read_udp(frame);
    if (datagram && datagram->to.port == kMediaPort) ++packets;
  };
  // Counts voice packets only while this call lasts. The plug is declared after `packets`, which
  // its callback writes to, and so is gone before it.
  const Plug counter(lab.lan(), count, Plug::Kind::mirror);
  lab.run(duration);
  // Either end of the stretch may cut a packet off.
  const std::size_t each = duration / Time(server.setup().voice.packet_ms) - 2;
  // The sum is what is checked. At 20 ms a packet, 10 s make 500, less 2 is 498 for each
  // telephone, or 996 for two. The stretch must hold at least two packets, as the count is
  // unsigned.
  if (packets < each * size()) throw std::runtime_error("the calls lack voice packets");
}

void Office::await(const char* what, const std::function<bool()>& done) {
  if (lab.run_until(done, kPatience)) return;
  throw std::runtime_error(std::string("a telephone did not ") + what);
}

void Office::await_all(const char* what, const std::function<bool(std::size_t)>& done) {
  // Kept from one check to the next, so a telephone found done is not asked again and a large
  // crowd stays cheap to poll. One that falls back later goes unnoticed.
  std::size_t next = 0;
  await(what, [&] {
    while (next < size() && done(next)) ++next;
    return next == size();
  });
}

}  // namespace lab::bench
