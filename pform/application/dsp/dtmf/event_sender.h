// The RFC 2833 sender, which puts telephone events in the place of outgoing voice packets.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/address.h"
#include "base/bytes.h"
#include "port/socket.h"

namespace orv {

/// The keys, in the order of their event codes.
inline constexpr std::string_view kDigitKeys = "0123456789*#";

/// The signalling start-up calls these two, once.
void mDTMF_QueMake();
void mDTMF_Init();

/// How far an event's duration grows with each packet, in timestamp units.
void mDTMF_InitPeriod(std::uint16_t period);
void mDTMF_InitPayload(std::uint8_t payload_type);

/// Hands digits to the sender. It never waits: with four texts waiting, this one is dropped.
void mDTMF_Send(std::string_view digits);

/// Drops the digit that is being sent and those that wait. During a call, only the RTP transmit
/// task may.
void mDTMF_Flush();

/// One step of the sender, for the RTP transmit task to take before each voice packet. Returns 0
/// when an event has taken that packet's place, and -1 when the voice packet is to go out.
int mDTMF_SendCheck_sRTP(port::SocketId socket, base::Bytes voice_header, base::Endpoint remote,
                         bool srtp);

}  // namespace orv
