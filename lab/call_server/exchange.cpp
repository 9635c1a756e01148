// Plain calls between extensions.
#include "lab/call_server/exchange.h"

#include <algorithm>
#include <utility>

namespace lab {
namespace {

using namespace order;

// Runs plain calls as a state machine for each line, driven by key and hook reports. `on_event`
// finds the line, hands the event to the hook, digit or function-key handler, and then sends the
// lamp changes of the line and its peer. Digits gather in `dialled` until `route` finds a
// connected number; `answer` then starts the voice at both ends and `release` takes the call
// apart. The two lines of a call point at each other through `peer`, so both pointers must be set
// and cleared together.
enum EventType : std::uint8_t {
  kFunctionKey = 0,
  kHookLifted = 1,
  kHookReplaced = 2,
  kDigit = 4,
  kLongPress = 0x29,
};
enum KeyCode : std::uint8_t {
  kEndKey = 2,
  kSpeakerKey = 40,
  kHoldKey = 41,
  kVolumeDownKey = 44,
  kVolumeUpKey = 45,
};

constexpr std::string_view kDigits = "0123456789*#";
// A long press of a digit carries the digit's code plus this, so 0x35 is 5 and 0x3A is the star.
constexpr std::uint8_t kLongPressOffset = 0x30;
constexpr std::uint8_t kKpCallCadence = 9;
constexpr std::uint8_t kHxrCallCadence = 1;
constexpr std::uint8_t kSecondLine = 0x10;

}  // namespace

Exchange::Exchange(Dialect dialect, const Voice& voice, Send send, Now now, News news)
    : dialect_(dialect),
      voice_(voice),
      send_(std::move(send)),
      now_(std::move(now)),
      news_(std::move(news)) {}

void Exchange::connect(const std::string& number, base::Ipv4Address address) {
  // A number that connects again has its old call ended first. Otherwise the other end would still
  // point at this line after the assignment below had reset it.
  disconnect(number);
  Line& line = lines_[number] = {.number = number, .address = address};
  // Lamps are sent only when they differ from this list, so a fresh line is taken to be dark
  // already.
  line.lamps = lamps_of(line);
  set_packet_time(line);
  send(line, {set_time(now_()), switches({kClock24}), place_duration(kSecondLine)});
  go_idle(line);
}

void Exchange::disconnect(const std::string& number) {
  const auto found = lines_.find(number);
  if (found == lines_.end()) return;
  // The other end must let go before the erase, or its `peer` would point at a destroyed line.
  if (found->second.peer != nullptr) release(found->second);
  lines_.erase(found);
}

LineState Exchange::state(const std::string& number) const {
  const auto found = lines_.find(number);
  return found == lines_.end() ? LineState::idle : found->second.state;
}

// Throws `std::out_of_range` for a number that is not connected. The key stays readable after the
// call has ended.
const SrtpKey& Exchange::srtp_key(const std::string& number) const {
  return lines_.at(number).key;
}

// Keys

void Exchange::on_event(const std::string& number, std::uint8_t type, std::uint8_t code) {
  const auto found = lines_.find(number);
  if (found == lines_.end()) return;
  Line& line = found->second;
  if (type == kHookLifted || type == kHookReplaced) on_hook(line, type == kHookLifted);
  if (type == kFunctionKey) on_function_key(line, code);
  if (type == kDigit) on_digit(line, code);
  // A KP telephone does not report the release of a key that was held.
  if (type == kLongPress && dialect_ == Dialect::kp) on_digit(line, code - kLongPressOffset);
  // Lamps go last, because a KP telephone reads nothing else for a quarter of a second.
  refresh_lamps(line);
  // A peer that `release` has just let go is out of reach here, so that method refreshes its lamps
  // itself.
  if (line.peer != nullptr) refresh_lamps(*line.peer);
}

// Lifting the handset answers a ringing line or starts dialling on an idle one, and leaves a call
// in progress alone. Replacing it ends the call unless the speaker is carrying it, and never
// rejects a call that is still ringing.
void Exchange::on_hook(Line& line, bool lifted) {
  line.off_hook = lifted;
  if (lifted) {
    set_speaker(line, false);
    seize(line);
  } else if (!line.speaker && line.state != LineState::ringing) {
    release(line);
  }
}

void Exchange::on_digit(Line& line, std::uint8_t code) {
  // This also stops long-press codes below the offset: 0x05 less 0x30 wraps round to 213.
  if (code >= kDigits.size()) return;
  // A digit on an idle line first acts as the speaker key, which turns the speaker on and moves
  // the line to dialling, so the digit itself is not lost.
  if (line.state == LineState::idle) on_function_key(line, kSpeakerKey);
  if (line.state != LineState::dialling) return;
  line.dialled += kDigits[code];
  send(line, {tone(kSilence), show("Dial", line.dialled)});
  route(line);
}

void Exchange::on_function_key(Line& line, std::uint8_t code) {
  switch (code) {
    case kSpeakerKey:
      set_speaker(line, !line.speaker);
      // The speaker has already been toggled here. With the handset up, switching the speaker off
      // therefore keeps the call; with it down, nothing carries the voice any more and the line is
      // released.
      return line.speaker || line.off_hook ? seize(line) : release(line);
    case kEndKey:
      return release(line);
    case kHoldKey:
      return set_mute(line, line.state == LineState::talking && !line.muted);
    case kVolumeUpKey:
      return step_volume(line, +1);
    case kVolumeDownKey:
      return step_volume(line, -1);
    default:
      return;
  }
}

void Exchange::set_speaker(Line& line, bool on) {
  if (std::exchange(line.speaker, on) != on)
    send(line, {switches({on ? kSpeakerOn : kSpeakerOff})});
}

void Exchange::set_mute(Line& line, bool on) {
  if (std::exchange(line.muted, on) != on) send(line, {switches({on ? kMuteOn : kMuteOff})});
}

// Changes the volume of whatever is in use: the speaker before the handset, and the ring when
// neither is. The order goes out even at the end of the range, where the step stays as it was.
void Exchange::step_volume(Line& line, int by) {
  Volume kind = kRingVolume;
  if (line.off_hook) kind = kHandsetVolume;
  if (line.speaker) kind = kSpeakerVolume;
  int& step = line.volumes.at(kind);
  step = std::clamp(step + by, 0, kind == kSpeakerVolume ? 15 : 7);
  send(line, {volume(kind, static_cast<std::uint8_t>(step))});
}

// Calls

void Exchange::seize(Line& line) {
  // `answer` leaves the line talking, so the next check returns and no dial tone follows.
  if (line.state == LineState::ringing) answer(line);
  if (line.state != LineState::idle) return;
  line.state = LineState::dialling;
  line.dialled.clear();
  send(line, {switches({kClockOff}), show("Dial"), tone(kDial)});
}

void Exchange::route(Line& line) {
  // Numbers are sorted, so the first one not below the digits starts with them if any number does.
  // With only 201 and 305 connected, "20" finds 201 and waits for more digits, while "21" finds
  // 305 and is refused at once.
  const auto nearest = lines_.lower_bound(line.dialled);
  if (nearest == lines_.end() || !nearest->first.starts_with(line.dialled)) {
    return refuse(line, kReorder, "No such number");
  }
  if (nearest->first != line.dialled) return;

  Line& called = nearest->second;
  // A caller that dials its own number is busy too, because its state is dialling. An idle line
  // can still have its handset up after END, and must not be rung then.
  if (called.state != LineState::idle || called.off_hook) return refuse(line, kBusy, "Busy");
  line.state = LineState::calling;
  line.peer = &called;
  called.state = LineState::ringing;
  called.peer = &line;
  if (news_) news_(line.number + " calls " + called.number);
  send(line, {show("Calling " + called.number), tone(kRingBack)});
  const std::uint8_t cadence = dialect_ == Dialect::kp ? kKpCallCadence : kHxrCallCadence;
  send(called, {switches({kClockOff}), show("Call from " + line.number), ring(cadence)});
}

void Exchange::refuse(Line& line, Tone refusal, std::string_view why) {
  line.state = LineState::refused;
  // `release` clears `dialled` before it comes here, so the end of a call is not reported as a
  // failed attempt to dial.
  if (news_ && !line.dialled.empty())
    news_(line.number + " dials " + line.dialled + ": " + std::string(why));
  send(line, {show(why, line.dialled), tone(refusal)});
}

void Exchange::answer(Line& line) {
  if (news_) news_(line.number + " answers " + line.peer->number);
  send(line, {ring(0)});
  send(*line.peer, {tone(kSilence)});
  // Both keys must exist before either end starts, because each start order carries the two of
  // them. `std::ref` keeps one generator running; a copy for each end would give both the same
  // key.
  for (Line* end : {&line, line.peer}) std::ranges::generate(end->key, std::ref(random_));
  for (Line* end : {&line, line.peer}) start_talking(*end);
}

void Exchange::start_talking(Line& line) {
  const Line& peer = *line.peer;
  line.state = LineState::talking;
  // The packet time applies to later calls, so it has to reach the telephone before the order that
  // starts the media.
  set_packet_time(line);
  send(line, {peer_number(peer.number),
              start_media(dialect_, voice_, {peer.address, kMediaPort}, line.key, peer.key),
              show("Talking to " + peer.number), start_duration()});
}

/// Ends whatever the line is doing. The other end is left with the busy tone if it holds a handset.
void Exchange::release(Line& line) {
  if (line.state == LineState::idle) return;
  // Kept aside because `leave_call` clears the pointer.
  Line* const peer = line.peer;
  if (news_ && peer != nullptr) news_(line.number + " hangs up on " + peer->number);
  leave_call(line);
  go_idle(line);
  if (peer == nullptr) return;
  leave_call(*peer);
  peer->dialled.clear();
  // With its handset up, the other end stays refused, with the busy tone, until it hangs up. On
  // the speaker, or while still ringing, it goes straight back to idle.
  peer->off_hook ? refuse(*peer, kBusy, "Call ended") : go_idle(*peer);
  refresh_lamps(*peer);
}

// Must run before the state changes, because the state decides what there is to stop: media and
// timer when talking, the ring when ringing, otherwise a tone. Clearing the mute lets the next
// call start unmuted.
void Exchange::leave_call(Line& line) {
  set_mute(line, false);
  if (line.state == LineState::talking) send(line, {stop_media(), stop_duration()});
  send(line, {line.state == LineState::ringing ? ring(0) : tone(kSilence)});
  line.peer = nullptr;
}

void Exchange::go_idle(Line& line) {
  line.state = LineState::idle;
  set_speaker(line, false);
  send(line, {show("Extension " + line.number), set_date_text(now_()), switches({kClockOn})});
}

// The telephone

std::vector<Lamp> Exchange::lamps_of(const Line& line) {
  const auto lit_if = [](bool condition) { return condition ? kLit : kDark; };
  const bool ringing = line.state == LineState::ringing;
  return {{kF01, ringing ? kFlash : lit_if(line.state == LineState::talking)},
          {kSpeakerLamp, lit_if(line.speaker)},
          {kHoldLamp, lit_if(line.muted)},
          {kMessageLamp, ringing ? kFlash : kDark}};
}

void Exchange::refresh_lamps(Line& line) {
  std::vector<Lamp> changed = lamps_of(line);
  const std::vector<Lamp> before = std::exchange(line.lamps, changed);
  // Keeps only the lamps whose setting is new. When a call starts to ring, those are F01 and the
  // message lamp; the speaker and hold lamps drop out.
  std::erase_if(changed, [&](const Lamp& lamp) { return std::ranges::count(before, lamp) != 0; });
  if (changed.empty()) return;
  for (const Order& each : lamps(dialect_, changed)) send(line, {each});
}

/// Only on a change, because the order also undoes any gains that the user has set.
void Exchange::set_packet_time(Line& line) {
  // A new line holds 0, so its first call here sends the order for any other packet time.
  if (std::exchange(line.packet_ms, voice_.packet_ms) == voice_.packet_ms) return;
  send(line, {voice_values(voice_.packet_ms)});
}

void Exchange::send(const Line& line, std::initializer_list<Order> orders) const {
  for (const Order& each : orders) send_(line.address, each);
}

}  // namespace lab
