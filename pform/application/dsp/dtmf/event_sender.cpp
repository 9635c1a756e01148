// The RFC 2833 sender. Only the RTP transmit task touches its state; digits reach it by a queue.
#include "pform/application/dsp/dtmf/event_sender.h"

#include <array>

#include "pform/application/dsp/channel/channel.h"
#include "pform/application/dsp/dtmf/packet_trace.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/sync.h"

namespace orv {
namespace {

constexpr std::size_t kEventPacketSize = 16;
constexpr std::size_t kLongestText = 16;
constexpr std::uint8_t kMarkerBit = 0x80;
constexpr std::uint8_t kEndBit = 0x80;

constexpr std::uint16_t kDefaultDuration = 1280;
constexpr std::uint16_t kDefaultPeriod = 160;
constexpr std::uint8_t kDefaultVolume = 10;

/// The packets of one digit. The numbers are those of the error messages.
enum class Packet { first = 1, final = 2, continuation = 3, repeat = 4, last_repeat = 5 };

/// What all the packets of a digit have in common, and how long it has lasted.
struct Event {
  std::uint8_t version_byte = 0;
  std::uint32_t timestamp = 0;
  std::uint32_t ssrc = 0;
  std::uint8_t code = 0;
  std::uint16_t duration = 0;
};

std::uint8_t vDTMF_Payload = kTelephoneEventPayloadType;
std::uint16_t vDTMF_Duration = kDefaultDuration;
std::uint8_t vDTMF_Volume = kDefaultVolume;
std::uint16_t vDTMF_Period = kDefaultPeriod;

port::MsgQId vMSG_Qid = port::MsgQId::none;
/// The digit that is being sent, and those behind it.
base::FixedText<100> vDTMF_Queue;
Event vDTMF_Head;
/// The last packet that went out.
Packet vDTMF_State = Packet::last_repeat;

/// Moves one text, if one waits, into `vDTMF_Queue`.
bool mMSG_RecvDTMF() {
  std::array<char, kLongestText> text{};
  const int length =
      port::msgQReceive(vMSG_Qid, std::as_writable_bytes(std::span(text)), port::NO_WAIT);
  if (length == port::ERROR) return false;
  vDTMF_Queue.append({text.data(), static_cast<std::size_t>(length)});
  return true;
}

Packet next_packet() {
  switch (vDTMF_State) {
    case Packet::first:
    case Packet::continuation:
      return vDTMF_Head.duration < vDTMF_Duration - vDTMF_Period ? Packet::continuation
                                                                 : Packet::final;
    case Packet::final:
      return Packet::repeat;
    case Packet::repeat:
      return Packet::last_repeat;
    case Packet::last_repeat:
      break;
  }
  return Packet::first;
}

Event begin_event(base::Bytes voice_header, char key) {
  base::ByteReader header(voice_header);
  const std::size_t code = kDigitKeys.find(key);
  return {.version_byte = header.u8(),
          .timestamp = header.skip(3).be32(),
          .ssrc = header.be32(),
          .code = static_cast<std::uint8_t>(code == std::string_view::npos ? 0 : code)};
}

std::array<std::uint8_t, kEventPacketSize> encode(Packet kind, std::uint16_t sequence) {
  const bool ended = kind != Packet::first && kind != Packet::continuation;
  std::array<std::uint8_t, kEventPacketSize> packet{};
  base::ByteWriter(packet)
      .u8(vDTMF_Head.version_byte)
      .u8((kind == Packet::first ? kMarkerBit : 0) | (vDTMF_Payload & 0x7F))
      .be16(sequence)
      .be32(vDTMF_Head.timestamp)
      .be32(vDTMF_Head.ssrc)
      .u8(vDTMF_Head.code)
      .u8((ended ? kEndBit : 0) | (vDTMF_Volume & 0x3F))
      .be16(vDTMF_Head.duration);
  return packet;
}

void send(Packet kind, base::Bytes packet, port::SocketId socket, base::Endpoint remote,
          bool srtp) {
  const int number = static_cast<int>(kind);
  SrtpBuffer<kEventPacketSize> buffer;
  if (srtp) {
    const SrtpResult result = protect_packet(packet, buffer);
    if (result.status != 0) {
      port::logMsg("rtp_dtmf %d->srtp_protect err status:%d\n", number, result.status);
      return;
    }
    packet = result.packet;
  }
  const int rv = port::sendto(socket, packet, remote);
  if (trace_rtp_dtmf)
    trace(0, "[%d] %s() %s:%d, rv=%d\n", number, __func__, __FILE__, __LINE__, rv);
}

}  // namespace

void mDTMF_QueMake() {
  if (vMSG_Qid == port::MsgQId::none) vMSG_Qid = port::msgQCreate(4, kLongestText);
}

void mDTMF_Init() {
  mDTMF_Flush();
  vDTMF_Payload = kTelephoneEventPayloadType;
  vDTMF_Duration = kDefaultDuration;
  vDTMF_Volume = kDefaultVolume;
  vDTMF_Period = kDefaultPeriod;
}

void mDTMF_InitPeriod(std::uint16_t period) {
  vDTMF_Period = period;
}

void mDTMF_InitPayload(std::uint8_t payload_type) {
  vDTMF_Payload = payload_type;
}

void mDTMF_Send(std::string_view digits) {
  const base::FixedText<kLongestText> text(digits);
  if (trace_rtp_dtmf) {
    trace(0, "[0] %s() %s:%d,dtmf=%s,size=%d\n", __func__, __FILE__, __LINE__, text.c_str(),
          static_cast<int>(text.size()));
  }
  port::msgQSend(vMSG_Qid, std::as_bytes(std::span(text.view())), port::NO_WAIT);
}

void mDTMF_Flush() {
  while (mMSG_RecvDTMF()) {
  }
  vDTMF_Queue.clear();
  vDTMF_State = Packet::last_repeat;
}

int mDTMF_SendCheck_sRTP(port::SocketId socket, base::Bytes voice_header, base::Endpoint remote,
                         bool srtp) {
  mMSG_RecvDTMF();
  if (vDTMF_Queue.empty()) return -1;

  const Packet kind = vDTMF_State = next_packet();
  if (kind == Packet::first) vDTMF_Head = begin_event(voice_header, vDTMF_Queue.view().front());
  if (kind == Packet::continuation || kind == Packet::final) vDTMF_Head.duration += vDTMF_Period;
  if (kind == Packet::last_repeat) vDTMF_Queue = vDTMF_Queue.view().substr(1);

  const std::uint16_t sequence = base::ByteReader(voice_header).skip(2).be16();
  send(kind, encode(kind, sequence), socket, remote, srtp);
  return 0;
}

SHELL_ROUTINE(mDTMF_Send);
SHELL_VARIABLE(vDTMF_Duration);
SHELL_VARIABLE(vDTMF_Volume);

}  // namespace orv
