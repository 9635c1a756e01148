// What each control request does, and when a run ends.
#include "host/program/control.h"

#include <algorithm>
#include <utility>

#include "host/board/ethernet/frame.h"
#include "host/kernel/console.h"
#include "host/program/reset.h"
#include "host/program/stop_signals.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using protocol::Refusal;

/// How much of a long run passes between two looks at the signals.
constexpr Time kRunSlice = 10s;
// Console text is kept only while no client is connected, and is cut from the front to this many
// bytes, so that the latest output is what survives.
constexpr std::size_t kMostUnheard = 16 * 1024;

/// A frame from a client has at least a header, and at most a VLAN tag and a whole payload.
constexpr std::size_t kFewestFrameBytes = kEthernetHeaderSize;
constexpr std::size_t kVlanTagSize = 4;
// 14 + 4 + 1500 = 1518, the upper bound that Device::on_frame promises to every model.
constexpr std::size_t kMostFrameBytes = kEthernetHeaderSize + kVlanTagSize + kEthernetMtu;

}  // namespace

// Only a reference to the devices is held, so the vector must outlive this object.
Control::Control(const Options& options, const Devices& devices)
    : clock_(options.clock), devices_(devices), socket_(options.control, [this] { greet(); }) {
  // An end is kept only when a reset cut a request short, so finding one means that a client is
  // still owed a reply. A flag that is absent compares unequal to 1 and reads as false.
  if (const auto end = kept_number("control.end")) {
    service_ = {Time(*end), kept_number("control.until_event") == 1,
                kept_number("control.peek") == 1};
  }
}

void Control::before_reset() {
  socket_.before_reset();
  // With no request open nothing is kept, and the next start owes no reply.
  if (!service_) return;
  keep_number("control.end", service_->end.count());
  keep_number("control.until_event", service_->until_event ? 1 : 0);
  keep_number("control.peek", service_->peek ? 1 : 0);
}

void Control::serve() {
  // The request from before the reset is answered before any new line is read, so that replies
  // keep the order of the requests.
  if (service_) finish_service();
  while (!finished_) {
    const auto line = socket_.next_line();
    if (!line) break;
    serve_line(*line);
  }
  // A client that may still send keeps its connection, and its replies wait for the next flush.
  // Past this point the client is done or the program is ending, so the rest is drained. With the
  // manual clock a departed client ends the program; with the real clock the next client is let
  // in.
  if (!finished_ && !socket_.client_is_done()) return;
  socket_.drain();
  finished_ = finished_ || clock_ == ClockKind::manual;
  if (!finished_) socket_.dismiss_client();
}

void Control::serve_line(const std::string& line) {
  // Every request starts out ending now, so finish_service answers it without running. Only a run
  // replaces this with a later end.
  service_ = {now()};
  try {
    // ControlSocket::next_line cuts a longer line to one character over the limit, which is how it
    // is still recognised here.
    if (line.size() > ControlSocket::kLongestLine) throw Refusal("the line is too long");
    std::visit([this](const auto& request) { carry_out(request); }, protocol::parse_request(line));
  } catch (const Refusal& refusal) {
    // Dropping the service makes the error the only answer to this request.
    service_.reset();
    socket_.send(protocol::error_reply(refusal.what()));
    return;
  }
  finish_service();
}

void Control::finish_service() {
  // The end is read again on each pass because an event may have shortened it. A run of 25 s goes
  // in slices of 10, 10 and 5 s. A pending signal counts only while time remains, and the request
  // is still answered after it.
  while (now() < service_->end && !finished_) {
    run_until(std::min(service_->end, now() + kRunSlice));
    finished_ = now() < service_->end && StopSignals::is_pending();
  }
  // This must come before the reply, since the client may read the devices' files as soon as it
  // has the answer.
  for (const auto& device : devices_) device->before_reply();
  socket_.send(protocol::ok_reply(service_->peek ? std::optional(next_activity()) : std::nullopt));
  service_.reset();
}

template <class... Parameters, class... Arguments>
bool Control::offer(bool (Device::*handler)(Parameters...), const Arguments&... arguments) {
  // The search stops at the first device that returns true, so those added later never see the
  // request.
  return std::ranges::any_of(devices_,
                             [&](const auto& device) { return (*device.*handler)(arguments...); });
}

void Control::carry_out(const protocol::Run& run) {
  if (clock_ != ClockKind::manual) throw Refusal("only the manual clock runs on request");
  service_ = {now() + run.duration, run.until_event, run.peek};
}

void Control::carry_out(const protocol::Key& key) {
  if (!offer(&Device::on_key, key.name, key.down)) {
    throw Refusal("this model has no key \"" + key.name + '"');
  }
}

void Control::carry_out(const protocol::Hook& hook) {
  if (!offer(&Device::on_hook, hook.lifted)) throw Refusal("this model has no hook");
}

void Control::carry_out(const protocol::Link& link) {
  if (!offer(&Device::on_link, link.port, link.up)) throw Refusal("this model has no such port");
}

void Control::carry_out(const protocol::Frame& frame) {
  // This is checked before any device is asked, so the models need not check the length
  // themselves.
  if (frame.bytes.size() < kFewestFrameBytes || frame.bytes.size() > kMostFrameBytes) {
    throw Refusal("a frame has from " + std::to_string(kFewestFrameBytes) + " to " +
                  std::to_string(kMostFrameBytes) + " bytes");
  }
  if (!offer(&Device::on_frame, frame.port, frame.bytes)) {
    throw Refusal("no such port is cabled to the control socket");
  }
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): one of the visitor's overloads.
void Control::carry_out(const protocol::Console& console) {
  console_type(console.text);
}

void Control::carry_out(const protocol::Power& power) {
  // The key must be set before the reset, as held_key() gives it to the start that follows. The
  // service is still open, so before_reset keeps it and the next start sends the reply.
  held_key_ = power.hold;
  reset_board(ResetCause::power);
}

void Control::carry_out(const Fault& fault) {
  if (!offer(&Device::on_fault, fault)) throw Refusal("this model cannot have that fault");
}

void Control::carry_out(const protocol::Quit& /*quit*/) {
  // This ends the loop over lines, so requests after it stay unserved, but the quit itself is
  // still answered and serve drains the socket.
  finished_ = true;
}

void Control::console(std::string_view text) {
  if (!socket_.has_client()) {
    unheard_ += text;
    // With 20000 bytes waiting, 20000 - 16384 = 3616 go from the front. At or below the limit the
    // difference is 0 and nothing goes.
    unheard_.erase(0, unheard_.size() - std::min(unheard_.size(), kMostUnheard));
    return;
  }
  report(protocol::console_event(text));
  // At once, so that the last words before a crash are heard.
  if (text.ends_with('\n')) socket_.flush();
}

void Control::frame(EthernetPort port, base::Bytes frame) {
  if (!socket_.has_client()) return;
  socket_.send(protocol::frame_event(port, frame));
  // Unlike the events that go through report, a frame shortens a run even when the request did not
  // ask to stop at an event.
  end_run_soon();
}

void Control::lcd(std::span<const std::string> lines) {
  // The lines are remembered even without a client, because greet shows them to one that connects
  // later.
  lcd_.assign(lines.begin(), lines.end());
  report(protocol::lcd_event(lines));
}

void Control::lamp(std::string_view name, int colour) {
  lamps_[std::string(name)] = colour;
  report(protocol::lamp_event(name, colour));
}

void Control::reset(ResetCause cause) {
  report(protocol::reset_event(cause));
  // The lamps go out with the pins that drive them, and the next start will not know they were lit.
  for (const auto& [name, colour] : lamps_) {
    if (colour != 0) report(protocol::lamp_event(name, 0));
  }
}

void Control::report(const std::string& event) {
  socket_.send(event);
  // The run is shortened whether or not a client was there to take the event.
  if (service_ && service_->until_event) end_run_soon();
}

void Control::end_run_soon() {
  // At 5.3 ms the run is set to end at 6 ms, and so it is for a further event at 5.9 ms, so events
  // of one millisecond reach the client together. An end that is already as early is left alone.
  const Time end_of_millisecond = std::chrono::floor<std::chrono::milliseconds>(now()) + 1ms;
  if (!service_ || service_->end <= end_of_millisecond) return;
  service_->end = end_of_millisecond;
  // The loop in finish_service sees the new end only once its slice returns, so the slice under
  // way must be shortened too.
  shorten_run(end_of_millisecond);
}

void Control::greet() {
  // Console text is told once and then forgotten, while the display and the lit lamps are state
  // and are told to every new client.
  if (!unheard_.empty()) socket_.send(protocol::console_event(std::exchange(unheard_, {})));
  if (!lcd_.empty()) socket_.send(protocol::lcd_event(lcd_));
  for (const auto& [name, colour] : lamps_) {
    if (colour != 0) socket_.send(protocol::lamp_event(name, colour));
  }
}

}  // namespace host
