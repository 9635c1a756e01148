// The text that the DSP's restart indication leaves for the developer, line by line, and the
// codecs that it makes usable.
#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/program/events.h"
#include "pform/application/dsp/api/codec_profile.h"
#include "pform/application/dsp/api/indications.h"
#include "tests/pform/dsp/command_log.h"

namespace orv {
namespace {

using Page = std::array<std::uint16_t, 26>;

/// A capability bit: its name, and the texts of a set and of a clear bit.
struct Bit {
  unsigned bit;
  std::string name;
  // The default texts start with a blank because they are appended straight to the name: "RTP"
  // becomes "RTP enabled" or "RTP disabled".
  std::string set = " enabled";
  std::string clear = " disabled";
  /// Blanks bring a set bit's line to this length, and a clear bit's line gets as many.
  std::size_t width = 0;
};

// Builds a table in which every entry has the default texts and the same width. The suffix becomes
// part of the name, so it counts towards the width. An entry with other texts has to be pushed by
// the caller, in its place in the list, because lines come out in list order and not sorted by
// bit.
std::vector<Bit> bits(std::initializer_list<std::pair<unsigned, const char*>> names,
                      std::size_t width = 0, const char* suffix = "") {
  std::vector<Bit> all;
  for (const auto& [bit, name] : names) {
    all.push_back({.bit = bit, .name = std::string(name) + suffix, .width = width});
  }
  return all;
}

// The pattern must take exactly one int. Text of 128 characters or more would be cut short by
// snprintf, not overflow; the longest pattern here has under 70.
std::string format(const char* pattern, int value) {
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), pattern, value);
  return text.data();
}

// Joins a heading, an optional line that goes ahead of the bits, one line for each listed bit, and
// a closing rule. Bits of the word that are not in the list leave no trace in the text.
std::string section(const std::string& heading, std::uint16_t word, const std::vector<Bit>& all,
                    const std::string& first_line = "") {
  std::string text = "\nDSP Capabilities " + heading + "\n" + first_line;
  for (const Bit& each : all) {
    // The length is measured with the set text even when the bit is clear, so a clear line ends up
    // longer by the difference of the two texts. With width 19, "CID USGEN enabled" is 17
    // characters and gets 2 blanks; "CID USGEN disabled" also gets 2 and reaches 20.
    const std::size_t length = each.name.size() + each.set.size();
    // The comparison must come before the subtraction: the lengths are unsigned, and with the
    // default width of 0 the difference would wrap to a huge count of blanks.
    const std::string blanks(each.width > length ? each.width - length : 0, ' ');
    text += each.name + ((word >> each.bit & 1U) != 0 ? each.set : each.clear) + blanks + "\n";
  }
  return text + std::string(53, '=') + "\n\n";
}

/// The whole text, as the developer reads it, for a restart indication with `page`.
std::string described(const Page& page) {
  const std::string rule = " " + std::string(34, '=');
  // The first heading has a rule of 33 signs where the others have 34, so its line is 52
  // characters long against 53. The text is compared exactly, so this difference must stay.
  std::string text = section("1 " + std::string(33, '='), page[0],
                             bits({{2, "G.723.1A 6.3Kbps"},
                                   {3, "G.723.1A 5.3Kbps"},
                                   {4, "G.729AB"},
                                   {5, "G.729B"},
                                   {10, "G.726 40Kbps"},
                                   {11, "G.726 32Kbps"},
                                   {12, "G.726 24Kbps"},
                                   {13, "G.726 16Kbps"},
                                   {14, "G.711 64Kbps A-law"},
                                   {15, "G.711 64Kbps u-law"}}));
  // The order is that of words 1 to 7 of the page, hence the index of word - 1 below.
  const char* release[] = {
      "AER tail length                    = %d\n", "Release version of the DSP code    = %d\n",
      "Subrelease version of the DSP code = %d\n", "Build revision number              = %d\n",
      "Build subrevision number           = %d\n", "Build subrevision number_1         = %d\n",
      "Build subrevision number_2         = %d\n"};
  for (int word = 1; word <= 7; ++word) text += format(release[word - 1], page[word]);
  text += "DSP Processor Type supported: ";
  // Each name brings its own leading blank and, except for the last, its comma. Bits 1 and 3
  // together give " C548/549, C5402,". No newline follows, because the timeslot text starts with
  // one.
  for (const auto& [bit, name] : {std::pair{1, " C548/549,"},
                                  {3, " C5402,"},
                                  {6, " C5409,"},
                                  {7, " C5421,"},
                                  {8, " C5472,"},
                                  {9, " C549/C5409 combination,"},
                                  {10, " C5441/C5444,"},
                                  {11, " C5510,"},
                                  {13, " VDSP"}}) {
    if ((page[8] >> bit & 1U) != 0) text += name;
  }
  // Any value but zero counts as multi-channel, not just bit 0.
  text += page[9] != 0 ? "\nTimeslot Configuration: multi-channel\n"
                       : "\nTimeslot Configuration: 2 channels per 16-bit timeslot\n";
  text += section("2" + rule, page[10],
                  bits({{1, "RTP"},
                        {3, "VQM Statistics"},
                        {4, "ADPCM"},
                        {7, "Conferencing"},
                        {8, "Long Tail Echo Canceller"},
                        {9, "Tone Detect"},
                        {10, "DTMF Relay"},
                        {11, "AAL2"},
                        {13, "ECU"},
                        {14, "AER"},
                        {15, "Transparent"}}));
  std::vector<Bit> third = bits({{0, "G.728"}});
  // The sampling rates have texts of their own, so they are pushed singly between the entries for
  // bit 0 and bit 3. Bit 12 of this word has no line.
  third.push_back({1, "8kHz sampling rate", " supported", " not supported"});
  third.push_back({2, "16kHz sampling rate", " supported", " not supported"});
  for (const Bit& each : bits({{3, "G.729E"},
                               {4, "Modem V.34, V.90"},
                               {5, "Modem V.32 and below"},
                               {6, "GSM EFR"},
                               {7, "GSM FR"},
                               {8, "Encryption RC4/MMH"},
                               {9, "Fax Modem"},
                               {10, "Clear Data Channel"},
                               {11, "HDLC"},
                               {13, "AIC22 support"},
                               {14, "AIC10 support"}})) {
    third.push_back(each);
  }
  // The name is empty because the two texts share no common start: even the first letter differs
  // in case.
  third.push_back({15, "", "ILBC present", "iLBC not present"});
  text += section("3" + rule, page[11], third);
  text += format("Maximum number of channels supported = %d\n", page[12]);
  text += format("Line ECU Tail Duration (in ms) = %d\n", page[13]);
  text += format("Number of PCM only channels (non-fax, non-low-bit-rate codec) = %d\n", page[14]);
  text += section("4" + rule, page[15],
                  bits({{0, "G722 64K"}, {1, "G722 56K"}, {2, "G722 48K"}, {14, "FAXSLF"}}));
  // The suffix has 12 characters, so "V21 tone detect enabled" is 23 long and gets 4 blanks to
  // reach 27; the six-letter names get 1.
  text += section("5" + rule, page[16],
                  bits({{0, "V21"},
                        {1, "V25A"},
                        {2, "CPT"},
                        {3, "V18A"},
                        {4, "SS7COT"},
                        {5, "SF"},
                        {6, "CNG"},
                        {7, "SS7COR"},
                        {8, "TT1K"},
                        {9, "CIDCAS"},
                        {10, "DTMF"},
                        {11, "MFR1"},
                        {12, "MFR2FW"},
                        {13, "MFR2BW"},
                        {14, "V25rx"}},
                       27, " tone detect"));
  std::vector<Bit> sixth = bits({{0, "CID USGEN"},
                                 {1, "CID USDET"},
                                 {2, "CID NTTGEN"},
                                 {3, "CID NTTDET"},
                                 {4, "CID ETSIGEN"},
                                 {5, "CID ETSIDET"}},
                                19);
  // This line has no width and so no blanks after it, unlike its neighbours, which are padded to
  // 19 before it and to 15 after it.
  sixth.push_back({6, "Announcements", " supported enabled", " not supported"});
  for (const Bit& each : bits({{7, "GCIIOM2"},
                               {8, "ATM"},
                               {9, "AAL5"},
                               {10, "UDPIP"},
                               {11, "RTCP"},
                               {12, "HDHPI"},
                               {13, "DSPCAS"},
                               {14, "CLKMULT"},
                               {15, "IDLE2"}},
                              15)) {
    sixth.push_back(each);
  }
  text += section("6" + rule, page[17], sixth);
  // Word 18 is passed over here, as are words 21 to 24 further down; the test pages fill them too,
  // so any text made from them would break the comparison.
  text += section("A" + rule, page[19],
                  bits({{2, "AAL2 Fax Relay"},
                        {3, "T.38 Fax Relay"},
                        {6, "Appendix I supported"},
                        {7, "G.711 Appendix II"},
                        {8, "MIPS agent"}}));
  std::vector<Bit> frames;
  for (const auto& [bit, name] : {std::pair{13, "10 ms voice frame size"},
                                  {14, "5.5 ms voice frame size"},
                                  {15, "5 ms voice frame size"}}) {
    // The cast is needed because braces refuse to narrow an int variable to unsigned.
    frames.push_back({static_cast<unsigned>(bit), name, " supported", " not supported"});
  }
  // Word 20 carries two things: the low byte is a number, printed ahead of the bits, and bits 13
  // to 15 are flags. 0x552B gives 43 and only the 5.5 ms size as supported.
  text += section("B" + rule, page[20], frames,
                  format("Maximum voice jitter size in codeword segments = %d\n", page[20] & 0xFF));
  text += format("Caller ID maximum message fragment length (in bytes) = %d\n", page[25]);
  return text;
}

// Compares what the firmware does on a restart indication with what the page calls for. The
// fixture registers itself for the host's events, so console text raised while the indication is
// handled lands in printed_.
class CapabilitiesText : public CommandLog, host::Events {
 protected:
  CapabilitiesText() { host::report_events_to(this); }
  // The host was given the address of this object, so the registration must not outlive it.
  ~CapabilitiesText() override { host::report_events_to(nullptr); }

  /// Hands the page to the firmware as the DSP's restart indication, for no channel.
  void restart(const Page& page) {
    // Four header words and 26 page words make 60 bytes, and the length in the first word counts
    // the header as well. The 100 stands at byte 4, where the boot test reads it too.
    std::vector<std::uint8_t> record(8 + 2 * page.size());
    base::ByteWriter out(record);
    out.be16(record.size()).be16(0).be16(100).be16(0);
    for (const std::uint16_t word : page) out.be16(word);
    // Cleared before the indication is handed over, so that only text from this restart is
    // compared.
    printed_.clear();
    dsp_recv_msg(record);
  }

  // Taking the text also empties the buffer, so a second call without new output returns an empty
  // string.
  std::string printed() { return std::exchange(printed_, {}); }

 private:
  // Appends, so that a line printed in several pieces is still compared whole.
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
};

// Alternate bits show that each name belongs to its own bit; every value word differs.
TEST_F(CapabilitiesText, NamesEveryBitOfEveryWordAndShowsEveryValue) {
  with_fifos([&] {
    const auto page_of = [](std::uint16_t bits) {
      Page page{};
      page.fill(bits);
      // The words shown as numbers get 101 to 107, 112 to 114 and 125, so two exchanged words
      // would show.
      for (const int word : {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 25}) page[word] = 100 + word;
      // The high byte keeps the flag pattern while the low byte is always 43.
      page[20] = (bits & 0xFF00U) | 0x2B;
      return page;
    };
    // Between the first two pages every bit is seen once set and once clear; the last two show all
    // flags set and none.
    for (const Page& page : {page_of(0x5555), page_of(0xAAAA), page_of(0xFFFF), page_of(0)}) {
      restart(page);
      EXPECT_EQ(dsp_info_str(), described(page)) << std::hex << page[0];
    }
    Page single = page_of(0);
    // Word 9 alone is set, so the multi-channel text must depend on no other word.
    single[9] = 1;
    restart(single);
    EXPECT_EQ(dsp_info_str(), described(single));
  });
}

// The usable codecs come from bits of words 0, 11 and 15; the G.726 flag stays as it was.
TEST_F(CapabilitiesText, MakesUsableTheCodecsThatTheDspHasAndSaysWhichTheyAre) {
  with_fifos([&] {
    const struct {
      std::uint16_t codecs;
      std::uint16_t codecs2;
      std::uint16_t cap4;
      std::uint8_t g726;
      const char* list;
      std::uint16_t sixteen_khz;
    } cases[] = {
        {0xC014, 0x8001, 0x0001, 0,
         "Usable Codec List: G.711U ,G.711A,  ,G.723 6.3K  ,G.729AB ,G.728 ,G.722 64K ,ILBC\n", 0},
        {0x0000, 0x0004, 0x0000, 0, "Usable Codec List:         \n", 1},
        {0x8000, 0x0000, 0x0000, 0, "Usable Codec List: G.711U       \n", 0},
        {0x4000, 0x0000, 0x0000, 0, "Usable Codec List:   ,G.711A,       \n", 0},
        {0x3FEB, 0x7FFE, 0xFFFE, 1, "Usable Codec List:     ,G.726 32K    \n", 1},
    };
    for (const auto& [codecs, codecs2, cap4, g726, list, sixteen_khz] : cases) {
      // Has to be set before the restart, because the list printed during it already shows this
      // flag.
      G726_32K_v = g726;
      Page page{};
      page[0] = codecs;
      page[11] = codecs2;
      page[15] = cap4;
      restart(page);
      // A codec that is not usable still leaves its blanks in the list, so the spacing is part of
      // what is compared.
      EXPECT_EQ(printed(), list);
      EXPECT_EQ(G711Ulaw_v, (codecs >> 15) & 1) << list;
      EXPECT_EQ(G711Alaw_v, (codecs >> 14) & 1) << list;
      EXPECT_EQ(G723_1_v, (codecs >> 2) & 1) << list;
      EXPECT_EQ(G726_32K_v, g726) << list;
      EXPECT_EQ(G729AB_v, (codecs >> 4) & 1) << list;
      EXPECT_EQ(G728_v, codecs2 & 1) << list;
      EXPECT_EQ(iLBC_v, (codecs2 >> 15) & 1) << list;
      EXPECT_EQ(G722_64_v, cap4 & 1) << list;
      const std::vector<Command> sent = taken();
      // One restart must send exactly one command. A failure here leaves the lambda, so sent[0] is
      // not read from an empty list and the remaining cases are not run.
      ASSERT_EQ(sent.size(), 1U) << list;
      EXPECT_EQ(sent[0].code, 80) << list;
      // In these cases the value follows bit 2 of word 11, the 16kHz flag: 0x0004 and 0x7FFE give
      // 1, 0x8001 gives 0.
      EXPECT_EQ(sent[0].payload.at(14), sixteen_khz) << list;
    }
  });
}

}  // namespace
}  // namespace orv
