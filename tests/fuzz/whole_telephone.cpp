// The board and the lab on one clock, and the copy of both that takes an input.
#include "tests/fuzz/whole_telephone.h"

#include <nss.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "host/board/ethernet/ethernet.h"
#include "host/dsp/dsp_device.h"
#include "host/kernel/console.h"
#include "host/kernel/login.h"
#include "host/loader/boot_loader.h"
#include "host/loader/settings.h"
#include "host/program/board_device.h"
#include "host/program/cables/cables.h"
#include "host/program/display_device.h"
#include "port/entry.h"
#include "port/shell.h"
#include "port/task.h"

// The ends of libFuzzer's counters, which the linker names. Both are null in any other build.
[[gnu::weak]] extern std::uint8_t counters_begin[] asm("__start___sancov_cntrs");
[[gnu::weak]] extern std::uint8_t counters_end[] asm("__stop___sancov_cntrs");

namespace tests::fuzz {
namespace {

constexpr int kInputsPerCopy = 200;

struct Verdict {
  bool understood = false;
  bool is_last = false;
};

base::MutableBytes counters() {
  return {+counters_begin, +counters_end};
}

std::vector<std::uint8_t> repeatable_factory_flash() {
  host::seed_random(1);
  return host::factory_flash(port::kImage.name);
}

/// Debian's libsrtp opens NSS for each cipher that it makes, and closes it with the cipher. The
/// last close unloads NSS's modules, so that each copy of a telephone would load them again, a
/// dozen times in a start. A context that the process holds open keeps them loaded.
void keep_nss_loaded() {
  static NSSInitContext* context = nullptr;
  if (context != nullptr) return;
  context = NSS_InitContext("", "", "", "", nullptr,
                            NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB |
                                NSS_INIT_FORCEOPEN | NSS_INIT_OPTIMIZESPACE);
  require(context != nullptr, "NSS can be opened");
  // Before the leak checker looks.
  std::atexit([] { NSS_ShutdownContext(context); });
}

lab::Plug::Receiver cable_to(host::Jack jack) {
  return [jack](base::Bytes frame) { host::ethernet().arrive(jack, frame); };
}

}  // namespace

base::MutableBytes shared_memory(std::size_t size) {
  void* const memory =
      mmap(nullptr, size + 1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  require(memory != MAP_FAILED, "there is memory to share");
  return {static_cast<std::uint8_t*>(memory), size};
}

WholeTelephone::WholeTelephone(lab::Dialect dialect)
    : flash(repeatable_factory_flash()),
      server(server_host, {.dialect = dialect}),
      start_{port::kImage.name},
      lan_plug_(lan, cable_to(host::Jack::lan)),
      pc_plug_(pc, cable_to(host::Jack::pc)),
      coverage_(shared_memory(counters().size())) {
  keep_nss_loaded();
  host::report_events_to(this);
}

bool WholeTelephone::try_input(base::Bytes input) {
  if (copy_ == 0) make_copy();
  // An empty message would read as the end of the connection.
  Piece message(input.begin(), input.end());
  message.push_back(0);
  send(channel_, message.data(), message.size(), MSG_NOSIGNAL);
  Verdict verdict;
  require(TEMP_FAILURE_RETRY(read(channel_, &verdict, sizeof verdict)) > 0, "the copy survives");
  std::ranges::copy(coverage_, counters().begin());
  if (verdict.is_last) {
    close(channel_);
    TEMP_FAILURE_RETRY(waitpid(std::exchange(copy_, 0), nullptr, 0));
  }
  return verdict.understood;
}

void WholeTelephone::make_copy() {
  std::array<int, 2> ends{};
  require(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()) == 0, "there is a channel");
  // There is one thread, so the sanitizers' slow preparations for a `fork` are not needed.
  copy_ = _Fork();
  require(copy_ >= 0, "the process can be copied");
  channel_ = ends[copy_ == 0 ? 0 : 1];
  close(ends[copy_ == 0 ? 1 : 0]);
  if (copy_ == 0) serve_inputs();
}

void WholeTelephone::run_in_copy(const std::function<void()>& body) {
  const pid_t copy = _Fork();
  require(copy >= 0, "the process can be copied");
  if (copy == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    body();
    _exit(0);
  }
  int status = 0;
  TEMP_FAILURE_RETRY(waitpid(copy, &status, 0));
  require(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the copy does its work");
}

void WholeTelephone::serve_inputs() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (int left = counters().empty() ? 1 : kInputsPerCopy;;) {
    const ssize_t size = recv(channel_, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    if (size <= 0) _exit(0);
    Piece input(size - 1);
    recv(channel_, input.data(), input.size(), 0);
    printed.clear();
    shown.clear();
    std::ranges::fill(counters(), 0);
    feed(input);
    answer(--left == 0 || !can_go_on());
  }
}

void WholeTelephone::answer(bool is_last) {
  require(printed.find("Bus error: ") == std::string::npos, "there is no bus error");
  std::ranges::copy(counters(), coverage_.begin());
  const Verdict verdict{understood(), is_last};
  send(channel_, &verdict, sizeof verdict, MSG_NOSIGNAL);
  if (is_last) _exit(0);
}

void WholeTelephone::power_on(lab::Settings settings) {
  settings.insert({{"HWA_0", "02:00:00:00:00:21"},
                   {"NETWORK_MODE", "STATIC"},
                   {"BLINE_ESWITCH", "esw(3,0)host:file e=192.168.100.21:ffffff00 g=192.168.100.1"},
                   {"BLINE_MAC0", "cpmac(0,0)host:file e=192.168.100.21:ffffff00 g=192.168.100.1"},
                   {"IPA", kPhone.text().c_str()},
                   {"SUBNET_MASK", "255.255.255.0"},
                   {"IPA_GATEWAY", "192.168.100.1"},
                   {"SYSTEM_IP", kServer.text().c_str()},
                   {"PHONE_ID", "201"},
                   {"PHONE_PASS", "5873"}});
  host::Settings stored(flash);
  for (const auto& [name, value] : settings) stored.set(name, value);
  host::run_boot_loader(flash, start_.image);

  host::set_boot_flags(port::kBootFlagNoLogin);
  host::power_on({}, port::kImage.hardware_init, port::kImage.root_task);
  const auto board = host::board_kind(start_.image, stored.get("BOARD_TYPE").value_or(""));
  const auto display = host::lcd_kind(stored.get("LCD_TYPE").value_or(""));
  devices_.push_back(std::make_unique<host::BoardDevice>(start_, board));
  devices_.push_back(std::make_unique<host::DisplayDevice>(board, display));
  devices_.push_back(std::make_unique<host::Cables>(start_));
  devices_.push_back(host::make_dsp_device(start_));
}

void WholeTelephone::start_registered(lab::Settings settings) {
  power_on(std::move(settings));
  require(run_until([this] { return server.has_registered("201"); }, 90s), "it registers");
  run(1s);
}

void WholeTelephone::run(lab::Time duration) {
  run_until([] { return false; }, duration);
}

bool WholeTelephone::run_until(const std::function<bool()>& done, lab::Time limit) {
  constexpr lab::Time kLongestUnasked = 20ms;
  for (const lab::Time end = agenda.now() + limit; !done();) {
    if (agenda.now() >= end) return false;
    host::run_until(std::min({end, agenda.now() + kLongestUnasked, agenda.next().value_or(end)}));
    agenda.advance_to(std::chrono::floor<lab::Time>(host::now()));
  }
  return true;
}

void WholeTelephone::run_in_task(const std::function<void()>& body) {
  static std::function<void()> waiting;
  waiting = body;
  port::taskSpawn(
      "fuzz", 100, 0x10000, +[] {
        waiting();
        waiting = nullptr;
      });
  require(run_until([] { return !waiting; }, 60s), "the task ends");
}

void WholeTelephone::shell(const std::string& line) {
  const std::size_t before = printed.size();
  host::console_type(line + '\n');
  const auto prompts = [&] { return printed.find("\n-> ", before) != std::string::npos; };
  require(run_until(prompts, 60s), "the shell prompts again");
}

void WholeTelephone::console(std::string_view text) {
  static const bool is_watched = std::getenv("ORV_FUZZ_CONSOLE") != nullptr;
  if (is_watched) std::fwrite(text.data(), 1, text.size(), stderr);
  printed += text;
}

void WholeTelephone::frame(host::EthernetPort port, base::Bytes frame) {
  (port == host::EthernetPort::lan ? lan_plug_ : pc_plug_).send(frame);
  host::shorten_run(std::chrono::ceil<lab::Time>(host::now()));
}

void WholeTelephone::lcd(std::span<const std::string> lines) {
  for (const std::string& line : lines) shown += line + '\n';
}

void WholeTelephone::reset(host::ResetCause cause) {
  require(cause == host::ResetCause::chip, "the watchdog is fed");
  require(channel_ >= 0, "only an input reboots it");
  answer(true);
}

}  // namespace tests::fuzz
