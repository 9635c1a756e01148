// The servers of the lab, run for a person at a terminal.
#include "lab/lan_server.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "lab/desk.h"
#include "lab/dhcp_server.h"
#include "lab/lab.h"
#include "lab/tap_cable.h"
#include "lab/tftp_server.h"

namespace lab {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a call server, and on request DHCP and TFTP, on a tap interface and the real clock, until a
// signal comes. `serve_lan` builds the lab, the host and the servers in that order, then runs the
// lab in short turns and prints news between them. Signal handler and loop share only `stop`. The
// DHCP pool is worked out from the server's own address, and the functions that build, describe
// and check it must agree on its bounds.
constexpr std::uint32_t kPoolStart = 100;
constexpr std::uint32_t kPoolSize = 150;
/// The servers keep all that they hear, which only a test has a use for.
constexpr Time kTidyEvery = 60s;
/// How long the loop may sleep between looks at the news.
constexpr Time kGlance = 1s;

// A handler may portably write little else than this type, so it sets the flag and leaves the rest
// to the loop.
volatile std::sig_atomic_t stop = 0;

void catch_signals() {
  struct sigaction action {};
  action.sa_handler = [](int) { stop = 1; };
  // No SA_RESTART, so that a signal ends the lab's wait at once.
  for (const int request : {SIGINT, SIGTERM, SIGHUP}) sigaction(request, &action, nullptr);
}

/// A line at a time, stamped with the wall clock, and flushed, so that a log file is current too.
void say(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 16> stamp{};
  std::strftime(stamp.data(), stamp.size(), "%H:%M:%S", &local);
  std::printf("%s  %s\n", stamp.data(), line.c_str());
  std::fflush(stdout);
}

std::string text_of(base::Ipv4Address address) {
  return std::string(address.text().view());
}

DhcpServerSetup pool_beside(base::Ipv4Address server) {
  const std::uint32_t subnet = server.value & 0xFFFFFF00U;
  return {
      .first = base::Ipv4Address(subnet + kPoolStart),
      .pool_size = kPoolSize,
      .call_server = server,
      .amend = [](DhcpMessage& reply) {
        // An offer is not yet a lease, so only ACKs are told.
        if (reply.type() == DhcpMessage::Type::ack) {
          say("Leased " + text_of(reply.yiaddr) + " to " + std::string(reply.chaddr.text().view()));
        }
        // False would keep the reply back.
        return true;
      }};
}

std::string pool_text(base::Ipv4Address server) {
  const std::uint32_t subnet = server.value & 0xFFFFFF00U;
  return text_of(base::Ipv4Address(subnet + kPoolStart)) + " to ." +
         std::to_string(kPoolStart + kPoolSize - 1);
}

bool is_in_pool(base::Ipv4Address address) {
  // The last octet is enough, since the pool lies in the server's own /24.
  const std::uint32_t host = address.value & 0xFFU;
  return host >= kPoolStart && host < kPoolStart + kPoolSize;
}

/// Returns how many it put.
std::size_t put_files(TftpServer& tftp, const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Subfolders are skipped, not searched. Files are read once, at the start, and put under their
    // bare names.
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> content{std::istreambuf_iterator<char>(file), {}};
    tftp.put(entry.path().filename().string(), content);
    ++count;
  }
  return count;
}

}  // namespace

void serve_lan(LanServerSetup setup) {
  catch_signals();
  // This comes before `server_setup` is made from the same setup.
  setup.server.news = say;
  const CallServerSetup server_setup = at_local_time(setup.server);

  // Checked before the tap is opened, so a bad address leaves nothing to undo.
  if (setup.dhcp && is_in_pool(setup.address)) {
    throw std::runtime_error("with --dhcp, the server's address must be outside " +
                             pool_text(setup.address));
  }
  // Locals go in reverse order, so the lab, declared first, outlives all that stands on it.
  Lab lab({.clock = Clock::real});
  const TapCable cable(lab, lab.lan(), setup.tap);
  IpHost host(lab.lan(), setup.address);
  CallServer server(host, server_setup);
  std::optional<DhcpServer> dhcp;
  if (setup.dhcp) dhcp.emplace(host, pool_beside(setup.address));
  std::optional<TftpServer> tftp;
  const std::size_t files = setup.tftp.empty() ? 0 : put_files(tftp.emplace(host), setup.tftp);

  say(std::string("The call server speaks ") +
      (setup.server.dialect == Dialect::kp ? "KP" : "HXR") + " at " + text_of(setup.address) +
      " on " + setup.tap + ". Ctrl-C stops it.");
  if (dhcp) say("DHCP leases " + pool_text(setup.address));
  if (tftp) {
    say("TFTP serves what is in " + setup.tftp.string() + " (" + std::to_string(files) +
        (files == 1 ? " file)" : " files)"));
  }

  // An index into the TFTP server's list of requests, so that each is told once. Whoever clears
  // that list must reset this too.
  std::size_t requests_told = 0;
  Timer tidy(lab.agenda(), [&] {
    server.forget_reports();
    if (dhcp) dhcp->heard().clear();
    // The timer runs once for each start, so it sets itself again.
    tidy.start(kTidyEvery);
  });
  tidy.start(kTidyEvery);
  while (stop == 0) {
    // The result does not matter: after a signal or a quiet second alike, the loop looks at `stop`
    // itself.
    std::ignore = lab.run_until([] { return stop != 0; }, kGlance);
    if (!tftp) continue;
    for (; requests_told < tftp->requests().size(); ++requests_told) {
      say("TFTP is asked for " + tftp->requests()[requests_told]);
    }
  }
  say("Stopped.");
}

}  // namespace lab
