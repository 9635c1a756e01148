// Starting a telephone, operating it, and keeping what it shows.
#include "lab/telephone.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/hex.h"
#include "lab/lab.h"
#include "lab/packet.h"
#include "lab/remote.h"

namespace lab {
namespace {

using namespace std::chrono_literals;

// Runs one telephone as a process of its own and stands between it and the lab. `start` builds the
// command line, launches the process and connects a `Remote` to it. From then on orders go out as
// one-line JSON requests, and what the telephone does comes back as events that `note` files.
// Frames that it sends wait in `leaving_` until the lab's clock reaches their time, while frames
// for it pass from the plugs to `remote_`, which also says whether it is on.
constexpr std::uint16_t kRtpPort = 9000;
constexpr std::uint16_t kRtcpPort = 9001;

const char* json_flag(bool flag) {
  return flag ? "true" : "false";
}

const char* json_port(Port port) {
  return port == Port::lan ? R"("lan")" : R"("pc")";
}

std::string key_request(std::string_view name, bool down) {
  return R"({"do":"key","name":)" + json_text(name) + R"(,"down":)" + json_flag(down) + '}';
}

std::string frame_request(Port port, base::Bytes frame) {
  std::string hex(2 * frame.size(), '\0');
  base::to_hex(frame, hex);
  return R"({"do":"frame","port":)" + std::string(json_port(port)) + R"(,"hex":")" + hex + R"("})";
}

/// Addresses are two apart, for a telephone in NAT mode also uses the one after its own.
Settings with_own_address(Settings settings, std::size_t index) {
  // The number fills the last two bytes, high one first. Index 1 gives 2 and 3, and index 128
  // gives 256 and 257, so neighbours do not meet.
  const auto text = [](std::size_t number) {
    const base::MacAddress mac{{0x00, 0xE0, 0xA6, 0x77, static_cast<std::uint8_t>(number >> 8U),
                                static_cast<std::uint8_t>(number)}};
    return std::string(mac.text());
  };
  // `emplace` leaves a key that is there as it is. An HWA_0 from the setup thus stays, and then no
  // HWA_1 is added beside it.
  if (settings.emplace("HWA_0", text(2 * index)).second)
    settings.emplace("HWA_1", text(2 * index + 1));
  return settings;
}

std::vector<std::string> command_for(const TelephoneSetup& setup, std::size_t index) {
  std::vector<std::string> command = setup.launcher;
  command.push_back(program_path(setup.image));
  const auto add = [&](const char* option, const std::string& value) {
    if (!value.empty()) command.insert(command.end(), {option, value});
  };
  const bool is_factory_twin = index > 0 && setup.flash.empty();
  for (const auto& [key, value] :
       is_factory_twin ? with_own_address(setup.settings, index) : setup.settings) {
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): the second + appends in place.
    add("--set", key + '=' + value);
  }
  add("--hold", setup.hold);
  add("--mic", setup.mic);
  add("--earpiece", setup.earpiece);
  if (!setup.login) command.emplace_back("--no-login");
  command.insert(command.end(), setup.arguments.begin(), setup.arguments.end());
  return command;
}

bool holds(const Screen& screen, std::string_view text) {
  return std::ranges::any_of(
      screen, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

/// Where the first prompt at the start of a line stands, or npos.
std::size_t find_prompt(std::string_view text) {
  // `npos` is the greatest value of its type, so `min` lets a real find win over it. A prompt at
  // the very start of the text has no line end before it and is not found; `note` looks for that
  // case itself.
  std::size_t first = std::string_view::npos;
  for (const char* prompt : {"\n-> ", "\nMXP>", "\rMXP>"})
    first = std::min(first, text.find(prompt));
  return first;
}

}  // namespace

// Starts no process: until `connect` has made `remote_`, `is_on()` is false and frames from the
// plugs are dropped. Each PC segment gets a seed of its own; with a lab seed of 7, index 0 takes 8
// and index 1 takes 9.
Telephone::Telephone(Lab& lab, std::string name, std::size_t index)
    : lab_(lab),
      name_(std::move(name)),
      leaving_timer_(
          lab.agenda(), [this] { carry_out(); }, Timer::Kind::trailing),
      pc_(lab.agenda(), lab.setup_.seed + index + 1),
      lan_plug_(lab.lan(), [this](base::Bytes frame) { carry_in(Port::lan, frame); }),
      pc_plug_(pc_, [this](base::Bytes frame) { carry_in(Port::pc, frame); }) {}

void Telephone::start(const TelephoneSetup& setup, std::size_t index) {
  flash_ = setup.flash.empty() ? lab_.folder() / (name_ + ".bin") : setup.flash;
  errors_ = lab_.folder() / (name_ + ".errors");
  const std::filesystem::path socket = lab_.folder() / (name_ + ".socket");
  std::vector<std::string> command = command_for(setup, index);
  command.insert(command.end(), {"--flash", flash_, "--control", socket});
  if (lab_.setup_.clock == Clock::manual) {
    const std::uint64_t seed = lab_.setup_.seed * 1000 + index;
    command.insert(command.end(), {"--clock", "manual", "--seed", std::to_string(seed)});
  }
  process_ = std::make_unique<Process>(command, errors_);
  connect(socket);
  if (!setup.lan_cable_in) set_link(Port::lan, false);
}

void Telephone::connect(const std::filesystem::path& socket,
                        const std::function<void(const std::string&)>& on_wait) {
  guarded([&] {
    const int connection = on_wait ? connect_in_turn(socket, on_wait) : -1;
    // Only a telephone of the lab's own starts with it, so one that was attached shows its times
    // from when it was joined.
    const Time start = lab_.setup_.clock == Clock::manual ? lab_.now() : lab_.wall_time();
    const auto on_event = [this](Event& event) { note(event); };
    remote_ = connection >= 0 ? std::make_unique<Remote>(connection, start, on_event)
                              : std::make_unique<Remote>(process_.get(), socket, start, on_event);
  });
  type("");  // Its answer says that the telephone has started.
}

Telephone::~Telephone() = default;

void Telephone::guarded(const std::function<void()>& exchange) {
  try {
    exchange();
  } catch (const Remote::Lost& loss) {
    // Goes first, so that `switch_off` finds the telephone off and does not ask a lost process to
    // quit. `complaints` comes after both, as `switch_off` is what fills in `ending_`.
    remote_.reset();
    switch_off();
    const std::string why = complaints();
    throw std::runtime_error(name_ + ' ' + loss.what() + (why.empty() ? "" : ": " + why));
  }
}

void Telephone::request(const std::string& line) {
  if (!is_on()) throw std::runtime_error(name_ + " is switched off");
  lab_.note_contact();
  guarded([&] {
    remote_->ask(line);
    // `settle` gives back the telephone's refusal, if there was one. The error thrown for it is
    // not a `Lost`, so it passes through `guarded` and leaves the telephone on.
    if (const auto error = remote_->settle()) throw std::runtime_error(name_ + ": " + *error);
  });
}

void Telephone::note(Event& event) {
  switch (event.kind) {
    case Event::Kind::console:
      history_.console += event.text;
      prompted_ = prompted_ || event.text.starts_with("-> ") ||
                  find_prompt(event.text) != std::string::npos;
      break;
    case Event::Kind::frame:
      leaving_.push_back(
          {event.at, event.text == "lan" ? Port::lan : Port::pc, std::move(event.frame)});
      // Set for the front of the queue, not for the frame just added, so events must come in the
      // order of their times.
      leaving_timer_.start(leaving_.front().at - lab_.now());
      break;
    case Event::Kind::lcd:
      lcd_ = event.lines;
      history_.screens.push_back({event.at, lcd_});
      break;
    case Event::Kind::lamp:
      // The present colour is kept apart from the history, as `lcd_` is, so a test that clears the
      // history does not change what `lamp` and `shows` answer.
      lamps_[event.text] = event.colour;
      history_.lamps[event.text].push_back({event.at, event.colour});
      break;
    case Event::Kind::reset:
      history_.resets.push_back({event.at, event.text});
      // Makes the next `shell` wait for the prompt of the new start, and ends one that is waiting
      // for its answer.
      prompted_ = false;
      break;
  }
}

void Telephone::carry_out() {
  // With frames due at 10, 10 and 12, a call at 10 sends two and sets the timer for 2 more. A
  // frame is popped only after `send` has had it from the queue.
  while (!leaving_.empty() && leaving_.front().at <= lab_.now()) {
    (leaving_.front().port == Port::lan ? lan_plug_ : pc_plug_).send(leaving_.front().frame);
    leaving_.pop_front();
    last_sent_ = lab_.now();
  }
  if (!leaving_.empty()) leaving_timer_.start(leaving_.front().at - lab_.now());
}

void Telephone::carry_in(Port port, base::Bytes frame) {
  if (!is_on()) return;
  heed(frame);
  remote_->ask(frame_request(port, frame));
}

void Telephone::heed(base::Bytes frame) {
  const auto datagram = read_udp(frame);
  // The first six bytes are the destination address. This test goes first, so voice sent to a
  // group counts as a broadcast and does not strike the beat.
  if (base::MacAddress{base::ByteReader(frame).array<6>()}.is_group()) {
    lab_.note_broadcast();
  } else if (datagram && datagram->to.port == kRtpPort) {
    voice_.strike(lab_.now());
    // At a lab time of 20 ms, a telephone whose time is 21 counts as awaited and one at 22 does
    // not; only the latter is noted as a contact.
    const bool was_awaited = remote_->time() <= lab_.now() + 1ms;
    if (!was_awaited) lab_.note_contact();
  } else {
    // An answer to its own frame finds a telephone waiting for it, however long the steps are.
    const bool is_answer = last_sent_ == lab_.now();
    const bool is_voice_report = datagram && datagram->to.port == kRtcpPort;
    if (!is_answer && !is_voice_report) lab_.note_contact();
  }
}

void Telephone::key_down(std::string_view name) {
  request(key_request(name, true));
}

void Telephone::key_up(std::string_view name) {
  request(key_request(name, false));
}

void Telephone::set_hook(bool lifted) {
  request(R"({"do":"hook","lifted":)" + std::string(json_flag(lifted)) + '}');
}

void Telephone::press(std::string_view name, Time held) {
  key_down(name);
  lab_.run(held);
  key_up(name);
  lab_.run(100ms);
}

void Telephone::dial(std::string_view digits) {
  for (const char& digit : digits) press({&digit, 1});
}

void Telephone::lift() {
  set_hook(true);
  lab_.run(300ms);
}

void Telephone::hang_up() {
  set_hook(false);
  lab_.run(300ms);
}

bool Telephone::shows(std::string_view text) const {
  return holds(lcd_, text);
}

bool Telephone::has_shown(std::string_view text) const {
  return std::ranges::any_of(history_.screens,
                             [&](const auto& screen) { return holds(screen.value, text); });
}

int Telephone::lamp(std::string_view name) const {
  const auto found = lamps_.find(name);
  return found != lamps_.end() ? found->second : 0;
}

bool Telephone::has_printed(std::string_view text) const {
  return history_.console.find(text) != std::string::npos;
}

void Telephone::type(std::string_view text) {
  request(R"({"do":"console","text":)" + json_text(text) + '}');
}

std::string Telephone::shell(std::string_view line, Time limit) {
  // The limit holds for each of the two waits, not for the call as a whole.
  const auto await = [&](const std::function<bool()>& done) {
    if (lab_.run_until(done, limit)) return;
    throw std::runtime_error(name_ + " gives no prompt around: " + std::string(line));
  };
  await([&] { return prompted_; });
  const std::size_t from = history_.console.size();
  // The answer begins with the line end that closes the echo.
  const auto answer = [&] {
    // Taken anew at each call, as the console grows between calls and may move in memory.
    const std::string_view text = std::string_view(history_.console).substr(from);
    return text.substr(std::min(text.find('\n'), text.size()));
  };
  type(std::string(line) + '\n');
  await([&] { return !prompted_ || find_prompt(answer()) != std::string::npos; });

  const std::size_t prompt = find_prompt(answer());
  // Skips the first line end and keeps the one before the prompt. In "\nfoo\r\n-> " the prompt
  // stands at 5, so the five characters from 1 on are taken, and "foo\n" is left once the "\r" is
  // gone. After a reset there may be no prompt, and then all the rest is taken.
  std::string text(answer().substr(std::min<std::size_t>(1, answer().size()), prompt));
  std::erase(text, '\r');
  return text;
}

std::optional<std::string> Telephone::setting(std::string_view key) {
  constexpr std::string_view kBefore = "value = \"";
  const std::string answer = shell("sys_getenv \"" + std::string(key) + '"');
  const std::size_t found = answer.find(kBefore);
  if (found == std::string::npos) return std::nullopt;
  const std::size_t start = found + kBefore.size();
  // The closing quote must have a line end after it, so quotes inside the value stay in it. In
  // `value = "10"` the value starts at 9 and the closing quote is at 11, which gives two
  // characters.
  return answer.substr(start, answer.find("\"\n", start) - start);
}

void Telephone::set_link(Port port, bool up) {
  request(R"({"do":"link","port":)" + std::string(json_port(port)) + R"(,"up":)" + json_flag(up) +
          '}');
}

void Telephone::inject(Port port, base::Bytes frame) {
  request(frame_request(port, frame));
}

void Telephone::power_cycle(std::string_view hold) {
  request(R"({"do":"power")" + (hold.empty() ? "" : R"(,"hold":)" + json_text(hold)) + '}');
}

void Telephone::fault(std::string_view kind) {
  request(R"({"do":"fault","kind":)" + json_text(kind) + '}');
}

void Telephone::cut_power_after(unsigned flash_operations) {
  request(R"({"do":"fault","kind":"power-cut","after":)" + std::to_string(flash_operations) + '}');
}

void Telephone::wear_flash(std::uint32_t offset) {
  request(R"({"do":"fault","kind":"flash-worn","at":)" + std::to_string(offset) + '}');
}

void Telephone::switch_off() {
  if (is_on() && lab_.setup_.clock == Clock::manual) {
    // One that was left asleep must first catch up, or its recording would end too soon.
    remote_->ask(R"({"do":"quit"})");
    // Caught here and not by `guarded`, which calls this method itself.
    try {
      remote_->settle();
    } catch (const Remote::Lost&) {
      // How it ended is found out below.
    }
  }
  remote_.reset();
  if (process_) ending_ = process_->finish();
}

std::string Telephone::complaints() const {
  std::ostringstream text;
  text << std::ifstream(errors_).rdbuf();
  // `ending_` is joined to the string, not sent to the stream, since an empty or missing file
  // leaves the stream failed and it would drop whatever followed.
  return text.str() + ending_;
}

int Telephone::process_id() const {
  return process_->id();
}

}  // namespace lab
