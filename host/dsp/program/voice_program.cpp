// The DSP's program: it takes the host's commands and packets from the FIFOs, and answers there.
#include "host/dsp/program/voice_program.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/dsp/program_code.h"

namespace host::dsp {
namespace {

constexpr std::size_t kMessageHeaderSize = 8;
constexpr std::size_t kPacketHeaderSize = 4;
constexpr std::uint16_t kRestartIndication = 100;

/// Both kinds of record begin with their length and a channel word.
struct Record {
  int channel;
  unsigned priority;
  base::Bytes rest;
  base::Bytes padding;
};

/// Nothing for an impossible length, after which no further record can be found.
std::optional<Record> next_record(base::ByteReader& in, std::size_t header_size) {
  constexpr unsigned kChannelMask = 0x07FF;
  constexpr unsigned kChannelBits = 11;
  const std::size_t length = in.be16();
  const unsigned channel_word = in.be16();
  if (length < header_size) return std::nullopt;
  const base::Bytes rest = in.bytes(length - 4);
  const base::Bytes padding = in.bytes(-length % 4);
  if (!in.ok()) return std::nullopt;
  return Record{static_cast<int>(channel_word & kChannelMask) - 1, channel_word >> kChannelBits,
                rest, padding};
}

/// Every command is sent with priority 1; the fourth header word and the padding are zeros.
const char* header_fault(const Record& record, std::uint16_t reserved) {
  constexpr unsigned kCommandPriority = 1;
  if (record.priority != kCommandPriority) return "its priority is not 1";
  if (reserved != 0) return "the fourth word of its header is not 0";
  if (std::ranges::any_of(record.padding, [](std::uint8_t byte) { return byte != 0; }))
    return "its padding is not zeros";
  return nullptr;
}

}  // namespace

VoiceProgram::VoiceProgram(const Fifos& fifos, Sound& sound, Complaints complain)
    : fifos_(fifos),
      machine_{Mixer(sound), [this](int channel, const Answer& answer) { send(channel, answer); },
               [this](int channel, base::Bytes packet) { return send_packet(channel, packet); },
               std::move(complain)} {
  constexpr unsigned kSampling16Khz = 0x0004;
  machine_.abilities.sampling_16khz = (kCapabilities[11] & kSampling16Khz) != 0;
}

void VoiceProgram::start() {
  Answer restart(kRestartIndication, kCapabilities.size());
  for (std::size_t word = 0; word < kCapabilities.size(); ++word)
    restart.set(word, kCapabilities[word]);
  send(kNoChannel, restart);
  serve_fifos();
}

void VoiceProgram::serve_fifos() {
  machine_.mixer.catch_up();
  take_commands(fifos_.control_in.take());
  take_packets(fifos_.voice_in.take());
  machine_.mixer.resume();
}

void VoiceProgram::set_sidetone(std::uint32_t codec_register) {
  machine_.mixer.catch_up();
  machine_.mixer.sidetone = codec_register;
  machine_.mixer.resume();
}

void VoiceProgram::take_commands(base::Bytes messages) {
  for (base::ByteReader in(messages); in.remaining() != 0;) {
    const std::optional<Record> record = next_record(in, kMessageHeaderSize);
    if (!record) {
      ++machine_.traffic.bad_lengths;
      send(kNoChannel, error_indication(0, Error::invalid_message));
      return;
    }
    base::ByteReader message(record->rest);
    const std::uint16_t code = message.be16();
    const std::uint16_t reserved = message.be16();
    std::vector<std::uint16_t> payload(message.remaining() / 2);
    for (std::uint16_t& word : payload) word = message.be16();
    ++machine_.traffic.messages_taken;
    if (const char* wrong = header_fault(*record, reserved)) {
      send(record->channel, error_indication(code, Error::invalid_message));
      complain("refused the message " + std::to_string(code) + ": " + wrong);
      continue;
    }
    carry_out(machine_, record->channel, code, payload);
  }
}

void VoiceProgram::take_packets(base::Bytes records) {
  for (base::ByteReader in(records); in.remaining() != 0;) {
    const std::optional<Record> record = next_record(in, kPacketHeaderSize);
    if (!record) {
      ++machine_.traffic.bad_lengths;
      send(kNoChannel, error_indication(0, Error::invalid_packet_size));
      return;
    }
    Channel* channel = machine_.channel(record->channel);
    if (channel == nullptr) {
      ++machine_.traffic.bad_channels;
    } else if (channel->state == Channel::State::closed) {
      ++machine_.traffic.packets_for_closed_channels;
    } else if (!channel->stream) {
      ++channel->counts.rx_unwanted;
    } else {
      channel->stream->receive(record->rest, position_now());
    }
  }
}

void VoiceProgram::send(int channel, const Answer& answer) {
  std::vector<std::uint8_t> message(kMessageHeaderSize + answer.words().size_bytes());
  base::ByteWriter out(message);
  out.be16(message.size()).be16(channel + 1).be16(answer.code()).be16(0);
  for (const std::uint16_t word : answer.words()) out.be16(word);
  Traffic& traffic = machine_.traffic;
  ++(fifos_.control_out.put(message) ? traffic.messages_sent : traffic.messages_dropped);
}

void VoiceProgram::complain(const std::string& fault) const {
  if (machine_.complain) machine_.complain(fault);
}

bool VoiceProgram::send_packet(int channel, base::Bytes packet) {
  std::vector<std::uint8_t> record(kPacketHeaderSize + packet.size());
  base::ByteWriter(record).be16(record.size()).be16(channel + 1).bytes(packet);
  const bool sent = fifos_.voice_out.put(record);
  if (!sent) ++machine_.traffic.packets_dropped;
  return sent;
}

}  // namespace host::dsp
