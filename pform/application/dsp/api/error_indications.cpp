// The DSP's complaints. They are traced, and none of them starts a recovery.
#include <algorithm>
#include <span>

#include "pform/application/dsp/api/handlers.h"
#include "pform/application/dsp/api/message.h"

namespace orv {
namespace {

struct Meaning {
  std::uint16_t number;
  const char* text;
};

constexpr Meaning kErrors[] = {
    {0, "Invalid Hardware configuration"},
    {1, "Invalid Signaling Message - message ignored."},
    {2, "Invalid message received in CLOSED channel state . message ignored."},
    {3, "Invalid message received in IDLE channel state . message ignored."},
    {4, "Invalid message received in VOICE channel state . message ignored."},
    {5, "Invalid message received in DTMF channel state . message ignored."},
    {6, "Invalid message received in FAX channel state . message ignored."},
    {7, "Invalid message received in CLEAR VOICE state . message ignored."},
    {8, "Invalid Tone On Message - message ignored."},
    {9, "Invalid Tone On Parameters - message ignored."},
    {10, "Invalid Channel ID - message ignored."},
    {11, "Invalid Echo Canceller Parameters - message ignored."},
    {12, "Process Overload (MIPS Overload)"},
    {13, "Invalid warm boot message received"},
    {14, "Invalid Conferencing configuration"},
    {15, "Invalid modem message in startup state"},
    {16, "Invalid modem message in ready state"},
    {17, "Modem data underflow"},
    {18, "Modem data overflow"},
    {19, "Channel not configured"},
    {20, "Invalid PCM timeslot"},
    {21, "Modem bulk delay underflow"},
    {22, "Modem bulk delay overflow"},
    {23, "Illegal modem command"},
    {24, "Invalid NDU Index"},
    {25, "Invalid Rx Frame Mode Message"},
    {26, "No Acoustic Echo Remover"},
    {27, "No Echo Canceller"},
    {28, "Invalid VP delay configuration"},
    {29, "Invalid CID control message"},
    {30, "HOST-to-DSP message FIFO is full"},
    {31, "TDM transmitting buffer underrun"},
    {32, "Invalid CLEAR DATA control message"},
    {34, "Invalid DSIG signalling map - tele side"},
    {35, "Signalling channel already opened"},
    {36, "Signalling channel already closed"},
    {37, "Signalling channel closed"},
    {38, "Invalid signalling HAL timeslot"},
    {39, "Invalid DSIG signalling map - network side"},
    {40, "Invalid protocol used for signalling"},
    {41, "Invalid signalling HAL configuration"},
    {44, "Invalid message in BERT channel state"},
    {45, "CID could not allocate memory"},
    {46, "Invalid encapsulation type"},
    {47, "Invalid memory write operation"},
    {48, "Dynamic heap allocation fail"},
    {49, "Not enough memory slots"},
    {50, "Invalid profile definition"},
    {51, "Send packet host request ignored"},
    {52, "Invalid stack"},
    {53, "TXRX task fail"},
    {54, "TX task fail"},
    {55, "Rate mode rejected"},
    {60, "Error on boot-handshake initialization"},
    {61, "Boot-handshake timeout condition"},
    {70, "Invalid packet size"},
    {71, "Invalid data index"},
    {100, "Invalid message in Data Modem channel state"},
    {101, "Invalid message in Fax Modem channel state"},
    {102, "Invalid message in Clear Data channel state"},
    {103, "Invalid message in Modem Relay channel state"},
    {104, "Invalid message received in Link Layer MODEM RELAY channel state"},
    {110, "Invalid message in CP Idle channel state"},
    {111, "Invalid message in CP DTMF channel state"},
    {112, "Invalid message in Clear Data channel state"},
    {113, "Invalid message in Modem Termination channel state"},
    {114, "Invalid message in Fax Termination channel state"},
    {115, "Invalid message in BERT channel state"},
    {116, "Insufficient bulk delay memory"},
    {117, "Invalid Tx NMU configuration"},
    {118, "Invalid Rx NMU configuration"},
    {119, "Invalid PLC configuration"},
    {192, "Functionality not supported at the moment"},
    {193, "Reconfiguration on the fly is not supported"},
    {194, "Configuration structure(s) missing on STATE transition"},
    {195, "Message rejected from current state."},
    {196, "Encapsulation type missing"},
    {197, "Invalid statistics request"},
    {201, "Invalid EC configuration"},
    {202, "Error when opening clear data channel"},
    {203, "Invalid network loopback configuration"},
    {204, "Invalid message configuration"},
    {205, "Invalid tone detection configuration"},
    {206, "Invalid digit actions upspeed message"},
    {207, "Encode config GMP invalid allocation"},
    {208, "External instance not found"},
    {209, "Invalid connection request"},
    {210, "Invalid TDM config"},
    {211, "Timeslot already allocated"},
    {212, "No free timeslot"},
    {213, "Invalid disable timeslot request"},
    {220, "Frame sync error"},
    {221, "Unmatched payload format"},
    {223, "Bad NEU configuration"},
    {230, "Invalid message in Audio channel state"},
};

constexpr Meaning kViolations[] = {
    {1, "Profile Line Change"},       {2, "VIF Size Change"},  {4, "Not in Profile"},
    {8, "Routing requested by Host"}, {0x100, "SSRC changed"},
};

const char* text_of(std::uint16_t number, std::span<const Meaning> table, const char* otherwise) {
  const auto row = std::ranges::find(table, number, &Meaning::number);
  return row != table.end() ? row->text : otherwise;
}

const char* alarm_kind(std::uint16_t bits) {
  if ((bits & 0x08U) != 0) return "DSP fatal error";
  if ((bits & 0x10U) != 0) return "DSP memory error";
  return (bits & 0x80U) != 0 ? "Download Error" : "unknown error";
}

}  // namespace

void d2m_error_indication(const DspIndication& message) {
  const std::uint16_t number = message.word(1);
  Xspy(dspapi_spy_key(), SPY_MINOR, "DSPAPI:TCID(%d) Rx='error_indication. cause=%d, errnum=%d'",
       message.channel, message.word(0), number);
  if (const char* text = text_of(number, kErrors, nullptr)) {
    Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI: %s", text);
  } else {
    Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI: unknown_error(%d)", number);
  }
}

void d2m_alarm_indication(const DspIndication& message) {
  const int source = message.word(1);
  Xspy(dspapi_spy_key(), SPY_MINOR,
       "DSPAPI:TCID(%d) Rx='alarm_indication' fatal=%s, code=%d(type=%d,module=%d)",
       message.channel, alarm_kind(message.word(0)), source & 0x1FF, source >> 9 & 1, source >> 10);
}

void d2m_receive_pkt_violation(const DspIndication& message) {
  message.trace();
  Xspy(dspapi_spy_key(), SPY_ENTER, "                cause=%s",
       (message.word(0) & 1U) != 0 ? "RX SSRC Violation" : "RX Payload Type Violation");
  Xspy(dspapi_spy_key(), SPY_ENTER, "                reason=%s",
       text_of(message.word(7), kViolations, "Not defined"));
}

}  // namespace orv
