// What each of the host's commands does to the DSP.
#include "host/dsp/program/commands.h"

#include <algorithm>
#include <optional>

namespace host::dsp {
namespace {

using State = Channel::State;
/// Nothing when the command was carried out.
using Outcome = std::optional<Error>;

constexpr std::uint16_t kHwConfig = 80;
constexpr std::uint16_t kReadyIndication = 80;
constexpr std::uint16_t kErrorIndication = 105;

struct Request {
  Machine& machine;
  int number;
  Channel& channel;
  Words words;

  void answer(const Answer& answer) const { machine.send(number, answer); }
  /// Stores a word as a gain, if that bit of `mask` says that it is given.
  void take_gain(std::int16_t& gain, unsigned mask, unsigned bit, std::size_t word) const {
    if ((mask >> bit & 1U) != 0) gain = static_cast<std::int16_t>(words[word]);
  }
};

// States

void enter(Channel& channel, State state) {
  channel.stream.reset();
  channel.requested.reset();
  channel.state = state;
}

Outcome open_channel(const Request& request) {
  request.channel.state = State::idle;
  return {};
}

Outcome close_channel(const Request& request) {
  // The gains stay, as the analog side does: the host sets them only when the path changes.
  request.channel = {.gains = request.channel.gains};
  return {};
}

Outcome idle_mode(const Request& request) {
  enter(request.channel, State::idle);
  return {};
}

template <State kState>
Outcome request_state(const Request& request) {
  request.channel.requested = kState;
  return {};
}

Outcome commit_state(const Request& request) {
  Channel& channel = request.channel;
  if (channel.requested != State::voice) {
    if (channel.requested) enter(channel, *channel.requested);
    return {};
  }
  if (!channel.profile || !channel.source) return Error::configuration_missing;
  enter(channel, State::voice);
  channel.stream =
      std::make_unique<Stream>(*channel.profile, *channel.source, channel.counts,
                               std::bind_front(request.machine.send_packet, request.number));
  return {};
}

// The packet side

Outcome encap_control(const Request& request) {
  constexpr std::uint16_t kNone = 99;
  if (request.words[1] == kNone) {
    request.channel.source.reset();
    return {};
  }
  request.channel.source =
      Source(std::uint32_t{request.words[2]} << 16U | request.words[3], position_now());
  return {};
}

Outcome profile_define(const Request& request) {
  std::optional<Profile> profile = Profile::parse(request.words);
  if (!profile) return Error::invalid_profile;
  request.channel.profile = std::move(profile);
  return {};
}

// The sound

Outcome tone_on(const Request& request) {
  return request.channel.tones.load(request.words) ? Outcome{} : Error::invalid_tone;
}

Outcome tone_off(const Request& request) {
  request.channel.tones.stop();
  return {};
}

/// The words are a channel and a side to take from, and a channel and a side to give to.
template <bool kConnected>
Outcome conference(const Request& request) {
  constexpr std::uint16_t kPacketSide = 1;
  Channel* from = request.machine.channel(request.words[0]);
  const Channel* to = request.machine.channel(request.words[2]);
  const std::uint16_t from_side = request.words[1];
  const std::uint16_t to_side = request.words[3];
  if (from == nullptr || to == nullptr || std::max(from_side, to_side) > kPacketSide) {
    return Error::invalid_conference;
  }
  if (from == to && from_side != to_side)
    (to_side == kPacketSide ? from->sends : from->receives) = kConnected;
  return {};
}

Outcome gain_control(const Request& request) {
  Gains& gains = request.channel.gains;
  const unsigned mask = request.words[0];
  request.take_gain(gains.tx_digital, mask, 0, 1);
  request.take_gain(gains.rx_digital, mask, 1, 2);
  request.take_gain(gains.tx_analog, mask, 2, 3);
  request.take_gain(gains.rx_analog, mask, 3, 4);
  return {};
}

Outcome ec_config(const Request& request) {
  Gains& gains = request.channel.gains;
  request.take_gain(gains.aer_tx_digital, request.words[1], 3, 5);
  request.take_gain(gains.aer_rx_digital, request.words[1], 6, 8);
  return {};
}

Outcome analog_codec_config(const Request& request) {
  request.machine.mixer.connectivity = request.words[1];
  return {};
}

Outcome agc_control(const Request& request) {
  std::ranges::copy(request.words.subspan(1, 3), request.machine.agc.begin());
  return {};
}

// Questions

Answer traffic_answer(const Traffic& traffic) {
  return Answer(1033, 26)
      .set(0, traffic.packets_for_closed_channels)
      .set(1, traffic.bad_lengths)
      .set(2, traffic.bad_channels)
      .set(11, traffic.packets_dropped)
      .set(15, traffic.messages_dropped)
      .set(21, traffic.messages_sent)
      .set(24, traffic.messages_taken);
}

Outcome stats_req(const Request& request) {
  constexpr unsigned kKnownSelectors = 0x0006;
  constexpr unsigned kKnownMasks = 0x101F;
  const unsigned selector = request.words[0];
  const unsigned mask = request.words[1];
  if ((selector & ~kKnownSelectors) != 0 || (mask & ~kKnownMasks) != 0) {
    return Error::invalid_statistics_request;
  }
  Statistics& counts = request.channel.counts;
  if ((mask & 0x0001U) != 0) request.answer(error_answer(counts));
  if ((mask & 0x0002U) != 0) request.answer(rxtx_answer(counts));
  if ((mask & 0x0004U) != 0) request.answer(playout_answer(counts));
  if ((mask & 0x0008U) != 0) request.answer(levels_answer(counts));
  // There is no echo remover: all that it reports is the gain in front of it.
  if ((mask & 0x0010U) != 0)
    request.answer(Answer(75, 53).set(32, request.channel.gains.aer_tx_digital));
  if ((mask & 0x1000U) != 0) request.answer(quality_answer(counts));
  if ((selector & 2U) != 0) request.answer(Answer(123, 2).set_long(0, counts.frames));
  if ((selector & 4U) != 0) request.answer(traffic_answer(request.machine.traffic));
  if (request.words[2] != 0) {
    counts = {};
    request.machine.traffic = {};
  }
  return {};
}

Outcome get_gains(const Request& request) {
  constexpr int kOff = -32768;
  const Gains& gains = request.channel.gains;
  request.answer(Answer(87, 10)
                     .set(0, request.words[0])
                     .set(1, gains.tx_digital)
                     .set(2, gains.rx_digital)
                     .set(3, gains.tx_analog)
                     .set(4, gains.rx_analog)
                     .set(7, request.machine.mixer.sidetone_gain().value_or(kOff))
                     .set(8, gains.aer_tx_digital)
                     .set(9, gains.aer_rx_digital));
  return {};
}

Outcome get_agc_dbgstat(const Request& request) {
  const auto& [mode, threshold, hangover] = request.machine.agc;
  request.answer(Answer(1052, 4).set(1, mode).set(2, threshold).set(3, hangover));
  return {};
}

Outcome status_request(const Request& request) {
  request.answer(Answer(101, 1).set(0, static_cast<int>(request.channel.state)));
  return {};
}

Outcome no_effect(const Request& /*request*/) {
  return {};
}

constexpr unsigned in(State state) {
  return 1U << static_cast<unsigned>(state);
}
constexpr unsigned kOpen = in(State::idle) | in(State::voice) | in(State::dtmf);
constexpr unsigned kAnyState = kOpen | in(State::closed);

struct Command {
  std::uint16_t code;
  unsigned states;
  Outcome (*handler)(const Request&);
};

constexpr Command kCommands[] = {
    {5, kOpen, idle_mode},
    {8, kAnyState, status_request},
    {9, kOpen, tone_off},
    {10, kOpen, tone_on},
    {48, kOpen, conference<true>},
    {49, kOpen, conference<false>},
    {56, in(State::idle) | in(State::dtmf), profile_define},
    {62, kOpen, gain_control},
    {87, kAnyState, get_gains},
    {88, kOpen, no_effect},  // p2p_rx_stm_config
    {1047, kOpen, agc_control},
    {1048, kOpen, analog_codec_config},
    {1049, kOpen, no_effect},  // ipp_mode_control
    {1052, kAnyState, get_agc_dbgstat},
    {2048, kOpen, request_state<State::dtmf>},
    {2050, in(State::idle) | in(State::dtmf), request_state<State::voice>},
    {2051, in(State::closed), open_channel},
    {2052, kOpen, close_channel},
    {2053, kOpen, commit_state},
    {2054, kOpen, no_effect},  // vp_config
    {2055, kOpen, no_effect},  // vad_config
    {2056, kOpen, ec_config},
    {2057, kOpen, no_effect},  // tdm_config
    {2059, kOpen, encap_control},
    {2062, kOpen, no_effect},  // p2p_to_pkt_config
    {2063, kOpen, no_effect},  // digit_actions_config
    {2065, kOpen, no_effect},  // mfdet_config
    {2067, kAnyState, stats_req},
    {2069, kOpen, no_effect},  // sid_options
    {2079, kOpen, no_effect},  // tx_nmu_config
    {2080, kOpen, no_effect},  // rx_nmu_config
    {2081, kOpen, no_effect},  // plc_config
    {2097, kOpen, no_effect},  // equalizer_config
};

/// Commands of the interface whose features this program does not have.
constexpr std::uint16_t kUnsupported[] = {7,  19, 36, 37,   38,   39,   46,   47,   58,   71,
                                          84, 89, 95, 2058, 2060, 2068, 2078, 2085, 2088, 2090};

void configure_hardware(Machine& machine) {
  machine.ready = true;
  machine.send(kNoChannel, Answer(kReadyIndication, 0));
}

std::optional<Refusal> refusal(Error error, const char* why) {
  return Refusal{error, why};
}

/// A refusal, and whether the host broke the interface: sent a command that it does not have, or
/// a payload of another form. The other refusals are the DSP's ordinary answers, which the host
/// traces: to a channel in another state or none at all, or to values that a developer typed.
struct Verdict {
  std::optional<Refusal> refusal;
  bool breach = false;
};

Verdict dispatch(Machine& machine, int number, std::uint16_t code, Words payload) {
  constexpr const char* kStateNames[] = {"closed", "idle", "in voice", "in DTMF"};
  constexpr Error kWrongState[] = {Error::in_closed_state, Error::in_idle_state,
                                   Error::in_voice_state, Error::in_dtmf_state};
  if (std::ranges::count(kUnsupported, code) != 0) {
    return {refusal(Error::not_supported, "this DSP does not have it")};
  }
  const auto* command = std::ranges::find(kCommands, code, &Command::code);
  if (code != kHwConfig && command == std::end(kCommands)) {
    return {refusal(Error::invalid_message, "there is no such command"), true};
  }
  if (auto wrong = check_payload(code, number, payload, machine.abilities)) return {wrong, true};
  if (code == kHwConfig) {
    configure_hardware(machine);
    return {};
  }
  Channel* channel = machine.channel(number);
  if (channel == nullptr) {
    ++machine.traffic.bad_channels;
    return {refusal(Error::invalid_channel, "there is no such channel")};
  }
  if (!machine.ready) return {refusal(Error::not_configured, "the hardware is not configured yet")};
  const auto state = static_cast<std::size_t>(channel->state);
  if ((command->states & in(channel->state)) == 0) {
    return {Refusal{kWrongState[state], std::string("the channel is ") + kStateNames[state]}};
  }
  if (const Outcome error = command->handler({machine, number, *channel, payload})) {
    return {refusal(*error, "the channel cannot do it")};
  }
  return {};
}

}  // namespace

Answer error_indication(std::uint16_t cause, Error error) {
  return Answer(kErrorIndication, 2).set(0, cause).set(1, static_cast<int>(error));
}

void carry_out(Machine& machine, int channel, std::uint16_t code, Words payload) {
  const auto [refused, breach] = dispatch(machine, channel, code, payload);
  if (!refused) return;
  machine.send(channel, error_indication(code, refused->error));
  if (!breach || !machine.complain) return;
  const char* name = command_name(code);
  machine.complain("refused " + std::string(name != nullptr ? name : "a command") + " (" +
                   std::to_string(code) + ") on channel " + std::to_string(channel) +
                   " with error " + std::to_string(static_cast<int>(refused->error)) + ": " +
                   refused->why);
}

}  // namespace host::dsp
