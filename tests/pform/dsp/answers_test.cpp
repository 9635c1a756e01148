// What the trace log says of each indication the DSP sends, line by line and field by field.
#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/api/rtcp_statistics.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "tests/pform/dsp/trace_key.h"
#include "tests/support/in_task.h"
#include "tests/support/trace_lines.h"

namespace orv {
namespace {

using tests::trace_lines;

using testing::ElementsAreArray;
using testing::HasSubstr;
using Words = std::vector<std::uint16_t>;
using Lines = std::vector<std::string>;

// Sends made-up DSP records through `dsp_recv_msg` and compares the trace lines that come out with
// lines built from the same payload. `record` puts the header before the payload, `traced` turns
// the words into bytes, opens the trace key, delivers them inside a task and returns the console
// text cut into lines. The counters of message 67 also feed the global `orv_rtcp`, whose fraction
// lost depends on the report before. Tests of that fraction therefore call
// `init_variables_for_qos_monitor` first, and the order of their `traced` calls matters.
class DspIndications : public testing::Test, host::Events {
 protected:
  DspIndications() { host::report_events_to(this); }
  // Unhooks the console before the object goes, so that no later output reaches a destroyed
  // listener. The trace level, the key and the counters are globals that outlive the fixture, and
  // are put back or cleared here for the next test.
  ~DspIndications() override {
    host::report_events_to(nullptr);
    gw_config_record.spy_level = 0;
    main_mcb.mcb_spy_dspapi = key_;
    // The receive and transmit counters leave their baselines for the fraction lost.
    init_variables_for_qos_monitor();
  }

  /// The text of each trace line, without its time, that the DSP's record gives with the key
  /// "DSPAPI" at `level`.
  Lines traced(const Words& record, SpyLevel level = SPY_INFO) {
    // Static, because the lambda passed to `in_task` captures nothing and can use only variables
    // of static storage; `key_level` is static for the same reason.
    static std::vector<std::uint8_t> bytes;
    // Two bytes for each word. Assigning sets the size anew, so a short record keeps no tail of a
    // longer one sent before it.
    bytes.assign(2 * record.size(), 0);
    base::ByteWriter out(bytes);
    // Each word goes high byte first: 0x0801 becomes 08 01.
    for (const std::uint16_t word : record) out.be16(word);
    static SpyLevel key_level;
    key_level = level;
    // Text of an earlier call must go, or its lines would be counted among this record's.
    printed_.clear();
    tests::in_task([] {
      // The key has to be open at the wanted level before the record is delivered, since the lines
      // are traced while it is handled.
      main_mcb.mcb_spy_dspapi = start_with_trace_key("DSPAPI", key_level);
      dsp_recv_msg(bytes);
      // Gives other tasks two ticks to finish what the record set off, before the levels are
      // restored and the text is read.
      port::taskDelay(2);
      XspyRestoreLevels();
    });
    return trace_lines(printed_);
  }

  /// Everything that the console showed during the last `traced`.
  const std::string& console_text() const { return printed_; }

  /// One record: the header for channel 0, and the payload.
  static Words record(std::uint16_t code, Words payload, std::uint16_t channel_word = 0x0801) {
    // The first word is the length in bytes, header included: four header words are 8, and a
    // payload of four words makes it 16. The low 11 bits of the second word are the channel plus
    // one, so 0x0801 is channel 0 and 0x0802 channel 1.
    Words words{static_cast<std::uint16_t>(8 + 2 * payload.size()), channel_word, code, 0};
    words.insert(words.end(), payload.begin(), payload.end());
    return words;
  }

 private:
  // Appends, so that text arriving in several pieces is joined before it is cut into lines.
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
  // Initialized before the constructor's body runs, so it holds the key as it was before the test
  // changed it; the destructor writes it back.
  SpyKey key_ = main_mcb.mcb_spy_dspapi;
};

/// A payload whose every word differs from every other, each with its top bit set, so that a
/// signed word reads negative and a long word has its own high and low halves.
Words distinct_words(std::size_t count) {
  Words words;
  // Word 0 is 0x8000, word 1 is 0x8101 and word 52 is 0xB434. Because no two are equal, a line
  // that reads the wrong word shows a wrong value. The pattern holds up to 128 words; after that
  // the sum no longer fits 16 bits.
  for (std::size_t k = 0; k < count; ++k) words.push_back(0x8000 + 0x0101 * k);
  return words;
}

/// How one line of a statistics answer shows its value: a word read signed or unsigned, or two
/// words as one value, the more significant first; or a heading with no value.
enum class Field { heading, s16, u16, u32 };

// `word` is the index of the value's first payload word and `format` the printf format of the
// whole line. A heading does not read its word, so the tables give it 0.
struct Row {
  std::size_t word;
  Field field;
  const char* format;
};

/// The lines that `rows` make of `payload`.
Lines lines_of(const Words& payload, std::initializer_list<Row> rows) {
  Lines lines;
  for (const auto& [word, field, format] : rows) {
    // With `distinct_words`, word 0 is -32768 as `s16` and 32768 as `u16`. Words 0 and 1 as `u32`
    // are 0x80008101, which becomes an int, so "%d" shows -2147450623 and "%x" shows 80008101. The
    // second half is read with `at`, so a `u32` row on the last word throws instead of reading
    // past the payload.
    const int value =
        field == Field::s16   ? static_cast<std::int16_t>(payload[word])
        : field == Field::u16 ? payload[word]
        : field == Field::u32
            ? static_cast<int>(std::uint32_t{payload[word]} << 16U | payload.at(word + 1))
            : 0;
    std::array<char, 200> text{};
    // A heading's format takes no value, and printf ignores the surplus argument. A line over 199
    // characters would be cut.
    std::snprintf(text.data(), text.size(), format, value);
    lines.emplace_back(text.data());
  }
  return lines;
}

// Puts the line that names the message ahead of its fields. It is fixed to TCID(0), so it fits
// only records sent with the default channel word.
Lines with_name(std::string name, Lines lines) {
  lines.insert(lines.begin(), "DSPAPI:TCID(0) Rx='" + name + "'");
  return lines;
}

using enum Field;

// Labels too long for one line are split into a heading and a value row, and the log must show
// both in that order. Words 4 to 7, 10 and 11 appear in no line. Since the match is exact, an
// extra line for them would fail the test.
TEST_F(DspIndications, TheErrorStatisticsShowTheirCountsInHexadecimal) {
  const Words payload = distinct_words(23);
  EXPECT_THAT(
      traced(record(66, payload)),
      ElementsAreArray(with_name(
          "get_error_stat",
          lines_of(
              payload,
              {
                  {0, u32, "No of incoming voice pkts dropped due to invalid header = 0x%x"},
                  {0, heading, "No of transmit voice pkts dropped due to voice buffer overflow"},
                  {2, u32, "                                                        = 0x%x"},
                  {8, u32, "Pkts lost on the network                                = 0x%x"},
                  {12, u32, "No of dropped pkts due to invalid MAC header            = 0x%x"},
                  {14, u32, "No of dropped pkts with invalid RX SSRC                 = 0x%x"},
                  {16, u32, "No of dropped pkts with invalid RX payload type         = 0x%x"},
                  {0, heading, "No of received pkts dropped because no destination was"},
                  {18, u32, "defined or the target was busy                          = 0x%x"},
                  {0, heading, "No of transmit peer-to-peer messages improperly processed"},
                  {20, u16, "due to size errors                                      = 0x%x"},
                  {0, heading, "No of sequence number discontinuity events detected"},
                  {21, u16, "in the packet stream from the packet network            = 0x%x"},
                  {22, u16, "No of received AAL2 type 3 pkts dropped deue to bad CRC-10 = 0x%x"},
              }))));
}

// Word 4 is passed over, so the last line must show word 5: 0x8505, which is -31483 as a signed
// word. Reading word 4 there would give a different number.
TEST_F(DspIndications, TheLevelsShowWordsZeroToThreeAndFiveSigned) {
  const Words payload = distinct_words(6);
  EXPECT_THAT(
      traced(record(68, payload)),
      ElementsAreArray(with_name(
          "get_levels", lines_of(payload, {
                                              {0, s16, "Average Tx power in 0.1 dBm units = %d"},
                                              {1, s16, "Mean Tx DC level                  = %d"},
                                              {2, s16, "Average Rx power in 0.1 dBm units = %d"},
                                              {3, s16, "Mean Rx DC level                  = %d"},
                                              {5, s16, "Underrun counts (in frames)       = %d"},
                                          }))));
}

// Word 0 is shown twice, first as a bare number on its own line and then as parameter 1. From
// there parameter n is word n - 1, so 26 words give 27 lines after the name. The words are read
// unsigned, so word 0 shows as 32768.
TEST_F(DspIndications, TheNetworkStatisticsShowWordZeroAndThenTwentySixCounters) {
  const Words payload = distinct_words(26);
  EXPECT_THAT(
      traced(record(1033, payload)),
      ElementsAreArray(with_name(
          "get_network_stat",
          lines_of(payload,
                   {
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
                   }))));
}

// Parameter k of the echo remover is in payload word k - 1.
TEST_F(DspIndications, TheEchoRemoverStateShowsASummaryAndFiveGroupsOfParameters) {
  const Words payload = distinct_words(53);
  // The summary repeats four values of the table in short form, from parameters 7, 9, 32 and 35. G
  // is read unsigned and the others signed: word 8 is 0x8808 and shows as 34824, while word 6 is
  // 0x8606 and shows as -31226.
  const Lines summary = {"AER:Y log2_attn=" + std::to_string(std::int16_t(payload[6])) +
                         ", G=" + std::to_string(payload[8]) +
                         ", aer_nlp_clip=" + std::to_string(std::int16_t(payload[31])) +
                         ", aer_nlp_clt=" + std::to_string(std::int16_t(payload[34]))};
  // The summary stands between the name and the groups, so the table's rows are added after it.
  Lines expected = with_name("get_ec_dbgstat", summary);
  // The vector returned by `lines_of` lives until the loop ends, so its lines can be moved out
  // instead of copied.
  for (std::string& line : lines_of(
           payload, {
                        {0, heading, "*******p[6 ~ 13]*******************************************"},
                        {5, s16, "AER enabled?(enable)                             = %d"},
                        {6, s16, "Best recent per-NLP cancellation in 3dB(AES=0)   = %d"},
                        {7, s16, "Exponentially averaged cancellation in 3dB(AES=0)= %d"},
                        {8, u16, "NLP linear attenuation=-20*log_10(G/2^15)        = %d"},
                        {9, s16, "How many times reset/startup activated(AES=0)    = %d"},
                        {10, s16, "How many divergences(howling) detected(AES=0)    = %d"},
                        {11, s16, "How many times coherence detected(AES=0)         = %d"},
                        {12, s16, "How many saturation events detected(AES=0)       = %d"},
                        {0, heading, "*******p[14 ~ 15]******************************************"},
                        {13, s16, "AER in-formed of how many rx_ag gain changes?    = %d"},
                        {14, s16, "AER in-formed of how many tx_ag gain changes?    = %d"},
                        {0, heading, "*******p[31 ~ 37]******************************************"},
                        {30, s16, "Send path dominant and transmit NLP open?(TS)    = %d"},
                        {31, s16, "Center Clipper Aggression(aer_nlp_clip, AES=0)   = %d"},
                        {32, s16, "Pre NLP digital gain in 0.5dB steps(aer_tx_dg)   = %d"},
                        {33, s16, "filter_length in samples(AES version)            = %d"},
                        {34, s16, "NLP echo combined loss target(aer_nlp_clt)       = %d"},
                        {35, s16, "Tail model adaptation enabled?(AES branch)       = %d"},
                        {36, s16, "NLP enabled?(AES features)                       = %d"},
                        {0, heading, "*******p[38 ~ 39]******************************************"},
                        {37, s16, "AER in-formed of mute?(AES N/A) = %d"},
                        {38, s16, "Clip level(AES N/A)             = %d"},
                        {0, heading, "*******p[50 ~ 53]******************************************"},
                        {49, s16, "AEC version  = %d"},
                        {50, s16, "AEC revision = %d"},
                        {51, s16, "AEC branch   = %d"},
                        {52, s16, "AEC features = %d"},
                    })) {
    expected.push_back(std::move(line));
  }
  EXPECT_THAT(traced(record(75, payload)), ElementsAreArray(expected));

  // The summary says whether the remover is on by parameter 6, and is traced at level 3.
  Words off = payload;
  // Parameter 6 is word 5. In the first record it is not 0, which gives the Y above; 0 gives N,
  // and the other fields stay as they were.
  off[5] = 0;
  // The match is exact, so it also shows that at this level neither the name nor the groups are
  // traced.
  EXPECT_THAT(traced(record(75, off), SPY_MINOR),
              ElementsAreArray({"AER:N log2_attn=" + std::to_string(std::int16_t(payload[6])) +
                                ", G=" + std::to_string(payload[8]) +
                                ", aer_nlp_clip=" + std::to_string(std::int16_t(payload[31])) +
                                ", aer_nlp_clt=" + std::to_string(std::int16_t(payload[34]))}));
}

TEST_F(DspIndications, TheGainControlStateShowsASummaryAndItsFourParameters) {
  const Words payload = distinct_words(4);
  // Builds the expected summary for either state. The leading letter comes from word 0, and words
  // 1 to 3 follow as signed values, so both records below can share it.
  const auto summary = [&](const char* on) {
    return std::string(on) + " adaptive=" + std::to_string(std::int16_t(payload[1])) +
           ", sat_thresh=" + std::to_string(std::int16_t(payload[2])) +
           ", sat_hangover=" + std::to_string(std::int16_t(payload[3]));
  };
  Lines expected = with_name("get_agc_dbgstat", {summary("Y")});
  for (std::string& line : lines_of(
           payload, {
                        {0, heading, "*******p[1 ~ 8]*******************************************"},
                        {0, s16, "AGC enabled?(enable)                             = %d"},
                        {1, s16, "Adaptive control of tx_ag & aer_tx_dg enabled?   = %d"},
                        {2, s16, "ADC saturation level(sat_thresh)                 = %d"},
                        {3, s16, "ADC saturation hangover(sat_hangover)            = %d"},
                    })) {
    expected.push_back(std::move(line));
  }
  EXPECT_THAT(traced(record(1052, payload)), ElementsAreArray(expected));

  Words off = payload;
  // Word 0 is the enable flag; clearing it turns the summary's Y into N.
  off[0] = 0;
  // As with the echo remover, the summary alone is left at this level, without the name or the
  // table.
  EXPECT_THAT(traced(record(1052, off), SPY_MINOR), ElementsAreArray({summary("N")}));
}

// The receive and transmit counters are traced at level 0 alone.
TEST_F(DspIndications, TheReceiveAndTransmitCountersShowEveryField) {
  // Most values take two words, but 30 to 33, 38 and 39 are single ones. A reader that took one of
  // them as a pair would shift every field after it, which the distinct words would show.
  const Words payload = distinct_words(52);
  EXPECT_THAT(
      traced(record(67, payload)),
      ElementsAreArray(with_name(
          "get_rxtx_stat",
          lines_of(payload,
                   {
                       {0, u32, "No of received voice pkts that are sent for playout=%d"},
                       {2, u32, "No of transmitted voice pkts               = %d"},
                       {4, u32,
                        "No of voice frames that were classified as silence on a transmit side=%d"},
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
                   }))));
  // One level up nothing is left, not even the line with the name.
  EXPECT_THAT(traced(record(67, payload), SPY_ENTER), testing::IsEmpty());
}

// The answer fills the sender report: what was sent, and what was received and lost.
TEST_F(DspIndications, TheReceiveAndTransmitCountersFillTheSenderReport) {
  // The fraction lost is worked out from the counts of the report before, so they are cleared
  // before this test sends its first record.
  init_variables_for_qos_monitor();
  Words payload = distinct_words(52);
  // Joins two words as the log does, the more significant first.
  const auto long_word = [&](std::size_t word) {
    return std::uint32_t{payload[word]} << 16U | payload[word + 1];
  };
  traced(record(67, payload));
  EXPECT_EQ(orv_rtcp.rtp_timestamp, long_word(28));
  EXPECT_EQ(orv_rtcp.packet_count, long_word(2));
  EXPECT_EQ(orv_rtcp.octet_count, long_word(14));
  EXPECT_EQ(orv_rtcp.peer_ssrc, long_word(36));
  // The report keeps 24 bits of the count: words 40 and 41 make 0xA828A929, of which 0x28A929
  // stays.
  EXPECT_EQ(orv_rtcp.cumulative_lost, long_word(40) & 0xFFFFFFU);
  // Comes from the last sequence number in word 39 alone; the extended one in word 38 is not part
  // of it.
  EXPECT_EQ(orv_rtcp.highest_sequence, payload[39]);
  EXPECT_EQ(orv_rtcp.jitter, long_word(10));

  // 100 lost of 400 since the last report is 64 in 256; then fewer lost than before is none.
  init_variables_for_qos_monitor();
  // Words 40 and 41 hold the packets lost and 48 and 49 those received. With the high halves at 0,
  // the tests can set small counts through the low halves alone.
  payload[40] = 0;
  payload[41] = 100;
  payload[48] = 0;
  payload[49] = 300;
  traced(record(67, payload));
  // 100 lost and 300 received make 400 expected, and 100 * 256 / 400 is 64.
  EXPECT_EQ(orv_rtcp.fraction_lost, 64);
  EXPECT_EQ(orv_rtcp.cumulative_lost, 100U);
  // The count falls from 100 to 90. The difference of -10 gives a fraction of 0 and not a wrapped
  // number, and the console says so.
  payload[41] = 90;
  payload[49] = 400;
  traced(record(67, payload));
  EXPECT_EQ(orv_rtcp.fraction_lost, 0);
  EXPECT_THAT(console_text(), HasSubstr("XXXXXXXXXX diff_pkts_lost = -10 XXXXXXXXXXXXX\n"));
  // The difference is -1 and not -11, which shows that the fallen count of 90 became the new
  // starting point.
  payload[41] = 89;
  payload[49] = 500;
  traced(record(67, payload));
  EXPECT_THAT(console_text(), HasSubstr("XXXXXXXXXX diff_pkts_lost = -1 XXXXXXXXXXXXX\n"));
  // The lost count stays at 89, so the difference is exactly 0: the fraction is 0 again, but this
  // time without the console message.
  payload[49] = 600;
  traced(record(67, payload));
  EXPECT_EQ(orv_rtcp.fraction_lost, 0) << "none lost since";
  // The console text covers the last `traced` alone, so the messages of the earlier reports cannot
  // spoil this check.
  EXPECT_THAT(console_text(), testing::Not(HasSubstr("diff_pkts_lost")));
}

// The fraction lost is the packets lost since the previous report in 256ths of those expected,
// lost plus received, cut to 8 bits: one lost packet shows as soon as it is a 256th or more.
TEST_F(DspIndications, TheFractionLostIsTheShareOfPacketsLostSinceThePreviousReport) {
  const struct {
    // A running total as the DSP reports it, not the number lost since the last report; the same
    // holds for `received`.
    std::uint16_t lost;
    std::uint16_t received;
    // The division rounds down: 1 of 3 is 85.3 and gives 85, 2 of 3 is 170.7 and gives 170. When
    // packets were lost and none received the quotient is 256, whose low 8 bits are 0.
    int fraction;
  } reports[] = {
      // The DSP's counts so far, and the fraction of what was added since the report before.
      {1, 255, 1},       // 1 lost of 256
      {2, 256, 128},     // 1 of 2
      {3, 258, 85},      // 1 of 3
      {4, 769, 0},       // 1 of 512 is under a 256th
      {5, 769, 0},       // 1 lost and none received
      {5, 1000, 0},      // none lost
      {260, 1001, 255},  // 255 of 256
      {360, 1301, 64},   // 100 of 400
      {460, 1301, 0},    // 100 lost and none received
      {461, 1302, 128},  // 1 of 2
      {463, 1303, 170},  // 2 of 3
  };
  // Cleared once, ahead of the loop and not inside it, because each row is measured from the one
  // before. The rows therefore cannot be reordered or dropped without working out the fractions
  // after them again.
  init_variables_for_qos_monitor();
  Words payload(52);
  for (const auto& [lost, received, fraction] : reports) {
    payload[41] = lost;
    payload[49] = received;
    traced(record(67, payload));
    // Taken as an int so that a failure prints a number.
    EXPECT_EQ(int{orv_rtcp.fraction_lost}, fraction)
        << lost << " lost, " << received << " received";
  }

  // Once cleared, the first report counts from nothing: 1 lost and 1 received is 1 of 2.
  init_variables_for_qos_monitor();
  // Without the clearing, the lost count would fall from 463 to 1 and the fraction would be 0.
  // Counted from nothing it is 1 * 256 / 2 = 128.
  payload[41] = 1;
  payload[49] = 1;
  traced(record(67, payload));
  EXPECT_EQ(orv_rtcp.fraction_lost, 128);
}

// Clearing for voice-quality monitoring forgets every value kept of the peer's reports, and the
// counts that the fraction lost starts from.
TEST_F(DspIndications, TheBookkeepingOfThePeersReportsKeepsEachValueUntilCleared) {
  // Pairs each setter with its getter, so that one table serves for writing, reading back and
  // checking the clearing. A value added to the bookkeeping needs a row here to be covered.
  const struct {
    void (*set)(std::uint32_t);
    std::uint32_t (*get)();
  } values[] = {
      {set_last_recv_sr_ticks, get_last_recv_sr_ticks},
      {set_last_recv_sr_ntp_sec, get_last_recv_sr_ntp_sec},
      {set_last_recv_sr_ntp_frac, get_last_recv_sr_ntp_frac},
      {set_last_recv_lsr_time, get_last_recv_lsr_time},
      {set_last_recv_dlsr_time, get_last_recv_dlsr_time},
      {set_last_recv_fraction, get_last_recv_fraction},
      {set_last_recv_jitter, get_last_recv_jitter},
      {set_rtcp_count, get_rtcp_count},
  };
  // Each value gets a number of its own, 0x1000 upward, and all are written before the first is
  // read. Two pairs that shared one variable would show up as a wrong number in the next loop.
  for (std::uint32_t k = 0; const auto& [set, get] : values) set(0x1000 + k++);
  for (std::uint32_t k = 0; const auto& [set, get] : values) EXPECT_EQ(get(), 0x1000 + k++);

  Words payload(52);
  payload[41] = 100;
  payload[49] = 300;
  // Moves the starting counts to 100 lost and 300 received, so that there is something for the
  // clearing to forget.
  traced(record(67, payload));
  init_variables_for_qos_monitor();
  for (const auto& [set, get] : values) EXPECT_EQ(get(), 0U);
  // The same record once more. Had the counts survived the clearing, nothing would have been added
  // since and the fraction would be 0; from 0 it is 100 of 400 again.
  traced(record(67, payload));
  EXPECT_EQ(orv_rtcp.fraction_lost, 64) << "the counts start from 0 again";
  // With the peer's last report forgotten, the next report carries 0 both for its time and for the
  // delay since it.
  EXPECT_EQ(orv_rtcp.lsr, 0U);
  EXPECT_EQ(orv_rtcp.dlsr, 0U);
}

TEST_F(DspIndications, TheGainsShowTheBitmapAndNineNamedGains) {
  const Words payload = distinct_words(10);
  // Word 0, the bitmap, is part of the name line and shown in hexadecimal, so `with_name` does not
  // fit here. The gains follow from word 1, each a signed word.
  Lines expected = {"DSPAPI:TCID(0) Rx='get_gains' bitmap=0x8000"};
  for (std::string& line : lines_of(payload, {
                                                 {1, s16, "TX_DIGITAL_GAIN     = %d"},
                                                 {2, s16, "RX_DIGITAL_GAIN     = %d"},
                                                 {3, s16, "TX_ANALOG_GAIN      = %d"},
                                                 {4, s16, "RX_ANALOG_GAIN      = %d"},
                                                 {5, s16, "TX_ANALOG_SEC_GAIN  = %d"},
                                                 {6, s16, "LCD_GAIN            = %d"},
                                                 {7, s16, "SIDE_TONE_GAIN      = %d"},
                                                 {8, s16, "AER_TX_DIGITAL_GAIN = %d"},
                                                 {9, s16, "AER_RX_DIGITAL_GAIN = %d"},
                                             })) {
    expected.push_back(std::move(line));
  }
  EXPECT_THAT(traced(record(87, payload)), ElementsAreArray(expected));
}

// Each of these lines is traced at level 1.
TEST_F(DspIndications, TheReportsOfOneLineShowTheirFields) {
  // In message 85 the address, data and mask are words 1 to 3, each widened with its sign: 0xFFFF
  // shows as 0xffffffff and 0x8001 as 0xffff8001, but 0x1234 as 0x00001234. Word 0 is not shown.
  const struct {
    // Message 98 packs two characters in a word, the high byte first, and a zero byte ends the
    // text: 0x6869, 0x6A00 is "hij". In message 117, word 1 is the number acknowledged and word 2
    // the kind: 1 is processing, while both 0 and 2 show as action.
    Words record;
    // The whole trace of the record: a second line would fail the match. An unknown code is shown
    // in decimal, so 0x1234 appears as 4660.
    const char* line;
  } cases[] = {
      {record(85, {0x8000, 0xFFFF, 0x1234, 0x8001}, 0x0802),
       "DSP 1ch: Addr:0xffffffff, Data:0x00001234, Mask:0xffff8001"},
      {record(98, {0x6162, 0x6364}), "DSPAPI:TCID(0) Rx='debug_info' msg='abcd'"},
      {record(98, {0x6869, 0x6A00}), "DSPAPI:TCID(0) Rx='debug_info' msg='hij'"},
      {record(99, {11, 1, 40000}, 0x0802),
       "DSPAPI:TCID(1) Rx='dtmf_digit digit=11, on/off=1, timestamp=40000"},
      {record(117, {0, 2067, 1}), "DSPAPI:TCID(0) Rx='general_ack' by=2067(processing)"},
      {record(117, {0, 62, 0}), "DSPAPI:TCID(0) Rx='general_ack' by=62(action)"},
      {record(117, {0, 62, 2}), "DSPAPI:TCID(0) Rx='general_ack' by=62(action)"},
      {record(0x1234, {}), "DSPAPI:TCID(0) Rx='unknown message - 4660'"},
      {record(0x1234, {}, 0x0802), "DSPAPI:TCID(1) Rx='unknown message - 4660'"},
      // The channel is bits 0 to 10 less one, whatever the priority above them; none is 0.
      {record(0x1234, {}, 0x0000), "DSPAPI:TCID(0) Rx='unknown message - 4660'"},
      {record(0x1234, {}, 0x0803), "DSPAPI:TCID(2) Rx='unknown message - 4660'"},
      {record(0x1234, {}, 0xFFFF), "DSPAPI:TCID(2046) Rx='unknown message - 4660'"},
  };
  for (const auto& [words, line] : cases) {
    EXPECT_THAT(traced(words, SPY_ENTER), ElementsAreArray({line})) << line;
  }
}

// The others trace their name alone; three of them concern no channel.
TEST_F(DspIndications, EveryOtherIndicationTracesItsName) {
  const struct {
    // Every record below is sent for channel 1, so a line with "*" shows that the channel in the
    // header is passed over for that message.
    std::uint16_t code;
    // Compared letter for letter, so a change of spelling in the log has to be made here as well.
    // Codes 123 and 124 share one name.
    const char* line;
  } cases[] = {
      {71, "DSPAPI:TCID(1) Rx='pcm_pkttrace'"},
      {72, "DSPAPI:TCID(*) Rx='memory_read'"},
      {74, "DSPAPI:TCID(1) Rx='get_ecpath_coeff'"},
      {81, "DSPAPI:TCID(*) Rx='debug_trace'"},
      {89, "DSPAPI:TCID(1) Rx='voice_notification'"},
      {92, "DSPAPI:TCID(1) Rx='get_bert_stats'"},
      {101, "DSPAPI:TCID(1) Rx='status_response'"},
      {109, "DSPAPI:TCID(1) Rx='receive_packet'"},
      {118, "DSPAPI:TCID(*) Rx='digitsig_tone_generation_done'"},
      {123, "DSPAPI:TCID(1) Rx='sys_dbg_response'"},
      {124, "DSPAPI:TCID(1) Rx='sys_dbg_response'"},
      {129, "DSPAPI:TCID(1) Rx='get_vqm_stats'"},
      {130, "DSPAPI:TCID(1) Rx='net_packet_violation'"},
      {135, "DSPAPI:TCID(1) Rx='get_security_stat'"},
      {136, "DSPAPI:TCID(1) Rx='get_aer_dbgsta'"},
      {137, "DSPAPI:TCID(1) Rx='get_autio_stat'"},
      {1044, "DSPAPI:TCID(1) Rx='req_mem_chksum'"},
      {2082, "DSPAPI:TCID(1) Rx='sys_chksum'"},
      {24576, "DSPAPI:TCID(1) Rx='compound_msg'"},
  };
  for (const auto& [code, line] : cases) {
    // The payload's four words are there to show that none of them gets into the log.
    EXPECT_THAT(traced(record(code, {1, 2, 3, 4}, 0x0802), SPY_ENTER), ElementsAreArray({line}))
        << code;
  }
}

// Word 0 bit 0 tells which check the packet failed, word 7 why.
TEST_F(DspIndications, APacketViolationShowsItsCauseAndReason) {
  const struct {
    // Only bit 0 counts: 3 reads as 1 does, and 2 as 0 does.
    std::uint16_t cause;
    // Compared as a whole value, not bit by bit: 3 is not read as 1 and 2 together, and 0x101 not
    // as 0x100 and 1. Both, like 0, are "Not defined".
    std::uint16_t reason;
    const char* cause_text;
    const char* reason_text;
  } cases[] = {
      {1, 1, "RX SSRC Violation", "Profile Line Change"},
      {3, 2, "RX SSRC Violation", "VIF Size Change"},
      {0, 4, "RX Payload Type Violation", "Not in Profile"},
      {2, 8, "RX Payload Type Violation", "Routing requested by Host"},
      {0, 0x100, "RX Payload Type Violation", "SSRC changed"},
      {0, 0, "RX Payload Type Violation", "Not defined"},
      {0, 3, "RX Payload Type Violation", "Not defined"},
      {0, 0x101, "RX Payload Type Violation", "Not defined"},
  };
  for (const auto& [cause, reason, cause_text, reason_text] : cases) {
    // The six zeros between the two fields put the reason in word 7.
    EXPECT_THAT(traced(record(112, {cause, 0, 0, 0, 0, 0, 0, reason}, 0x0802), SPY_ENTER),
                ElementsAreArray({std::string("DSPAPI:TCID(1) Rx='receive_packet_violation'"),
                                  std::string("                cause=") + cause_text,
                                  std::string("                reason=") + reason_text}))
        << cause << " " << reason;
  }
}

// The record carries the cause in word 0 and the error's number in word 1. The first line shows
// both as numbers and the second the text for the number, so the cause of 7 must come through
// unchanged in each case.
TEST_F(DspIndications, AnErrorIndicationShowsTheTextOfItsNumber) {
  const struct {
    // The numbers have gaps. One without a text, such as 33, 42 or 231, is shown as
    // "unknown_error" with the number in brackets, and so is 500, far above the last known one.
    std::uint16_t number;
    // Different numbers can share a text, as 44 and 115 do, and 102 and 112, so the text alone
    // does not identify the error; the number in the first line does.
    const char* text;
  } cases[] = {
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
      {115, "Invalid message in BERT channel state"},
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
      {112, "Invalid message in Clear Data channel state"},
      {103, "Invalid message in Modem Relay channel state"},
      {104, "Invalid message received in Link Layer MODEM RELAY channel state"},
      {110, "Invalid message in CP Idle channel state"},
      {111, "Invalid message in CP DTMF channel state"},
      {113, "Invalid message in Modem Termination channel state"},
      {114, "Invalid message in Fax Termination channel state"},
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
      {33, "unknown_error(33)"},
      {42, "unknown_error(42)"},
      {231, "unknown_error(231)"},
      {500, "unknown_error(500)"},
  };
  for (const auto& [number, text] : cases) {
    EXPECT_THAT(traced(record(105, {7, number}, 0x0802), SPY_ENTER),
                ElementsAreArray({"DSPAPI:TCID(1) Rx='error_indication. cause=7, errnum=" +
                                      std::to_string(number) + "'",
                                  std::string("DSPAPI: ") + text}))
        << number;
  }
  // Number 1 has a text, so its absence here comes from the level: the line with the numbers is
  // still traced at `SPY_MINOR`, the text is not.
  EXPECT_THAT(traced(record(105, {7, 1}), SPY_MINOR),
              ElementsAreArray({"DSPAPI:TCID(0) Rx='error_indication. cause=7, errnum=1'"}));
}

}  // namespace
}  // namespace orv
