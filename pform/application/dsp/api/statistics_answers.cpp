// The DSP's answers to requests for statistics and settings.
#include <span>

#include "pform/application/dsp/api/handlers.h"
#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/application/dsp/rtp/rtcp_report.h"

namespace orv {
namespace {

enum class Value { none, u16, s16, u32 };
using enum Value;

/// A trace line, and the payload word at which its value begins.
struct Line {
  std::uint8_t word;
  Value value;
  const char* format;
};

constexpr Line kRxTxLines[] = {
    {0, u32, "No of received voice pkts that are sent for playout=%d"},
    {2, u32, "No of transmitted voice pkts               = %d"},
    {4, u32, "No of voice frames that were classified as silence on a transmit side=%d"},
    {6, u32, "min packet interarrival time               = %d"},
    {8, u32, "max packet interarrival time               = %d"},
    {10, u32, "RTP average packet interarrival time       = %d"},
    {12, u32, "No of frames dropped to align with a packet sync=%d"},
    {14, u32, "No of Tx octets                            = %d"},
    {16, u32, "No of Rx octets                            = %d"},
    {18, u32, "No of AAL2 codec profile def               = %d"},
    {20, u32, "No of Tx DTMF Relay pkts                   = %d"},
    {22, u32, "No of Rx DTMF Relay pkts                   = %d"},
    {24, u32, "No of received SID pkts                    = %d"},
    {26, u32, "No of transmitted SID pkts                 = %d"},
    {28, u32, "TX Last Timestamp                          = 0x%x"},
    {30, u16, "TX Extended Sequence Number                = %d"},
    {31, u16, "TX Last Sequence Number                    = %d"},
    {32, u16, "TX Last Packet Type(0:Voice, 1:SID, 2:DTMF)= %d"},
    {33, u16, "RX Last Packet Type(0:Voice, 1:SID, 2:DTMF)= %d"},
    {34, u32, "RX Last Timestamp                          = 0x%x"},
    {36, u32, "RX Last SSRC                               = 0x%x"},
    {38, u16, "RX Extended Sequence Number                = %d"},
    {39, u16, "RX Last Sequence Number                    = %d"},
    {40, u32, "pkts lost on the network                   = %d"},
    {42, u32, "pkts forwarded to host by peer to peer     = %d"},
    {44, u32, "No of redundant peer to peer filtered      = %d"},
    {46, u32, "Voice pkts squelched by peer to peer       = %d"},
    {48, u32, "Network pkts received                      = %d"},
    {50, u32, "Network pkts transmitted                   = %d"},
};

constexpr Line kErrorLines[] = {
    {0, u32, "No of incoming voice pkts dropped due to invalid header = 0x%x"},
    {0, none, "No of transmit voice pkts dropped due to voice buffer overflow"},
    {2, u32, "                                                        = 0x%x"},
    {8, u32, "Pkts lost on the network                                = 0x%x"},
    {12, u32, "No of dropped pkts due to invalid MAC header            = 0x%x"},
    {14, u32, "No of dropped pkts with invalid RX SSRC                 = 0x%x"},
    {16, u32, "No of dropped pkts with invalid RX payload type         = 0x%x"},
    {0, none, "No of received pkts dropped because no destination was"},
    {18, u32, "defined or the target was busy                          = 0x%x"},
    {0, none, "No of transmit peer-to-peer messages improperly processed"},
    {20, u16, "due to size errors                                      = 0x%x"},
    {0, none, "No of sequence number discontinuity events detected"},
    {21, u16, "in the packet stream from the packet network            = 0x%x"},
    {22, u16, "No of received AAL2 type 3 pkts dropped deue to bad CRC-10 = 0x%x"},
};

constexpr Line kLevelLines[] = {
    {0, s16, "Average Tx power in 0.1 dBm units = %d"},
    {1, s16, "Mean Tx DC level                  = %d"},
    {2, s16, "Average Rx power in 0.1 dBm units = %d"},
    {3, s16, "Mean Rx DC level                  = %d"},
    {5, s16, "Underrun counts (in frames)       = %d"},
};

/// The headings count parameters from 1.
constexpr Line kEchoLines[] = {
    {0, none, "*******p[6 ~ 13]*******************************************"},
    {5, s16, "AER enabled?(enable)                             = %d"},
    {6, s16, "Best recent per-NLP cancellation in 3dB(AES=0)   = %d"},
    {7, s16, "Exponentially averaged cancellation in 3dB(AES=0)= %d"},
    {8, u16, "NLP linear attenuation=-20*log_10(G/2^15)        = %d"},
    {9, s16, "How many times reset/startup activated(AES=0)    = %d"},
    {10, s16, "How many divergences(howling) detected(AES=0)    = %d"},
    {11, s16, "How many times coherence detected(AES=0)         = %d"},
    {12, s16, "How many saturation events detected(AES=0)       = %d"},
    {0, none, "*******p[14 ~ 15]******************************************"},
    {13, s16, "AER in-formed of how many rx_ag gain changes?    = %d"},
    {14, s16, "AER in-formed of how many tx_ag gain changes?    = %d"},
    {0, none, "*******p[31 ~ 37]******************************************"},
    {30, s16, "Send path dominant and transmit NLP open?(TS)    = %d"},
    {31, s16, "Center Clipper Aggression(aer_nlp_clip, AES=0)   = %d"},
    {32, s16, "Pre NLP digital gain in 0.5dB steps(aer_tx_dg)   = %d"},
    {33, s16, "filter_length in samples(AES version)            = %d"},
    {34, s16, "NLP echo combined loss target(aer_nlp_clt)       = %d"},
    {35, s16, "Tail model adaptation enabled?(AES branch)       = %d"},
    {36, s16, "NLP enabled?(AES features)                       = %d"},
    {0, none, "*******p[38 ~ 39]******************************************"},
    {37, s16, "AER in-formed of mute?(AES N/A) = %d"},
    {38, s16, "Clip level(AES N/A)             = %d"},
    {0, none, "*******p[50 ~ 53]******************************************"},
    {49, s16, "AEC version  = %d"},
    {50, s16, "AEC revision = %d"},
    {51, s16, "AEC branch   = %d"},
    {52, s16, "AEC features = %d"},
};

constexpr Line kNetworkLines[] = {
    {0, u16, "%d"},
    {0, u16, "Param 1:Rx pkts dropped because channel is in CLOSED state.=%d"},
    {1, u16, "Param 2:Rx pkts/msgs dropped due to invalid length.        =%d"},
    {2, u16, "Param 3:Rx pkts/msgs dropped due to invalid channel number.=%d"},
    {3, u16, "Param 4:Reserved                                           =%d"},
    {4, u16, "Param 5:Rx pkts/msgs dropped due to invalid FIFO in index. =%d"},
    {5, u16, "Param 6:Rx pkts/msgs dropped due to invalid FIFO out index.=%d"},
    {6, u16, "Param 7:Rx pkts/msgs dropped due to invalid DSP/core ID.   =%d"},
    {7, u16, "Param 8:Rx pkts/msgs dropped due to invalid checksum.      =%d"},
    {8, u16, "Param 9:Reserved                                           =%d"},
    {9, u16, "Param10:Tx pkts/msgs dropped due to invalid FIFO in index. =%d"},
    {10, u16, "Param11:Tx pkts/msgs dropped due to invalid FIFO out index.=%d"},
    {11, u16, "Param12:Tx pkts dropped due to insufficient buffer space.  =%d"},
    {12, u16, "Param13:Re-syncs that were initiated by Host.              =%d"},
    {13, u16, "Param14:Re-syncs that were initiated by DSP.               =%d"},
    {14, u16, "Param15:D2H Signaling msgs dropped due to buffer full.     =%d"},
    {15, u16, "Param16:D2H Control msgs dropped due to buffer full.       =%d"},
    {16, u16, "Param17:D2H Low priority msgs dropped due to buffer full.  =%d"},
    {17, u16, "Param18:H2D Signaling msgs dropped due to buffer full.     =%d"},
    {18, u16, "Param19:H2D Control msgs dropped due to buffer full.       =%d"},
    {19, u16, "Param20:H2D Low priority msgs dropped due to buffer full.  =%d"},
    {20, u16, "Param21:Signaling msgs sent to Host successfully.          =%d"},
    {21, u16, "Param22:Control msgs sent to Host successfully.            =%d"},
    {22, u16, "Param23:Low priority msgs sent to Host successfully.       =%d"},
    {23, u16, "Param24:Signaling msgs received from Host successfully.    =%d"},
    {24, u16, "Param25:Control msgs received from Host successfully.      =%d"},
    {25, u16, "Param26:Low priority msgs received from Host successfully. =%d"},
};

constexpr Line kAgcLines[] = {
    {0, none, "*******p[1 ~ 8]*******************************************"},
    {0, s16, "AGC enabled?(enable)                             = %d"},
    {1, s16, "Adaptive control of tx_ag & aer_tx_dg enabled?   = %d"},
    {2, s16, "ADC saturation level(sat_thresh)                 = %d"},
    {3, s16, "ADC saturation hangover(sat_hangover)            = %d"},
};

constexpr const char* kGainNames[] = {
    "TX_DIGITAL_GAIN", "RX_DIGITAL_GAIN",     "TX_ANALOG_GAIN",
    "RX_ANALOG_GAIN",  "TX_ANALOG_SEC_GAIN",  "LCD_GAIN",
    "SIDE_TONE_GAIN",  "AER_TX_DIGITAL_GAIN", "AER_RX_DIGITAL_GAIN"};

void trace_lines(const DspIndication& message, std::span<const Line> lines,
                 SpyLevel level = SPY_ENTER) {
  for (const auto& [word, value, format] : lines) {
    const int number = value == u32   ? static_cast<int>(message.long_word(word))
                       : value == s16 ? message.signed_word(word)
                                      : message.word(word);
    Xspy(dspapi_spy_key(), level, format, number);
  }
}

const char* yes_or_no(int value) {
  return value != 0 ? "Y" : "N";
}

}  // namespace

void d2m_get_rxtx_stat(const DspIndication& message) {
  message.trace(SPY_INFO);
  trace_lines(message, kRxTxLines, SPY_INFO);
  rtcp_fill_sender_report({
      .tx_packets = message.long_word(2),
      .tx_octets = message.long_word(14),
      .tx_timestamp = message.long_word(28),
      .rx_packets = message.long_word(48),
      .rx_lost = message.long_word(40),
      .rx_ssrc = message.long_word(36),
      .rx_sequence = message.word(39),
      .rx_jitter = message.long_word(10),
  });
  send_RTCP_sr();
}

void d2m_get_error_stat(const DspIndication& message) {
  message.trace();
  trace_lines(message, kErrorLines);
}

void d2m_get_levels(const DspIndication& message) {
  message.trace();
  trace_lines(message, kLevelLines);
}

void d2m_get_network_stat(const DspIndication& message) {
  message.trace();
  trace_lines(message, kNetworkLines);
}

void d2m_get_ec_dbgstat(const DspIndication& message) {
  message.trace();
  Xspy(dspapi_spy_key(), SPY_MINOR, "AER:%s log2_attn=%d, G=%d, aer_nlp_clip=%d, aer_nlp_clt=%d",
       yes_or_no(message.word(5)), message.signed_word(6), message.word(8), message.signed_word(31),
       message.signed_word(34));
  trace_lines(message, kEchoLines);
}

void d2m_get_agc_dbgstat(const DspIndication& message) {
  message.trace();
  Xspy(dspapi_spy_key(), SPY_MINOR, "%s adaptive=%d, sat_thresh=%d, sat_hangover=%d",
       yes_or_no(message.word(0)), message.signed_word(1), message.signed_word(2),
       message.signed_word(3));
  trace_lines(message, kAgcLines);
}

void d2m_get_gains(const DspIndication& message) {
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI:TCID(%d) Rx='get_gains' bitmap=0x%x", message.channel,
       message.word(0));
  for (std::size_t word = 1; const char* name : kGainNames) {
    Xspy(dspapi_spy_key(), SPY_ENTER, "%-20s= %d", name, message.signed_word(word++));
  }
}

}  // namespace orv
