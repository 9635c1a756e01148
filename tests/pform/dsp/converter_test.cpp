// The DSP image converter, on chains that are whole and on chains that are damaged.
#include "pform/application/dsp/loader/converter.h"

#include <gmock/gmock.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/dsp/factory_image.h"
#include "host/program/events.h"

namespace orv {
namespace {

using testing::HasSubstr;
using Octets = std::vector<std::uint8_t>;

// Collects what the code under test prints: the fixture is itself the listener for host events,
// and `console` appends each piece of text to `printed`. A test converts bytes into `list` with
// `convert`, then displays an image of that list and compares `printed`.
class Converter : public testing::Test, host::Events {
 protected:
  // Where things stand in an image of `chain`.
  static constexpr std::size_t kOverlayTable = 32;
  // The overlay table ahead of the page has two entries of 16 bytes, so the page starts at 32 + 2
  // * 16 = 64.
  static constexpr std::size_t kPage = 64;
  // The page has 25 words, hence 64 + 50 = 114.
  static constexpr std::size_t kText = 114;
  // Five characters and a NUL follow offset 114, so the core starts at 120.
  static constexpr std::size_t kCore = 120;
  // The core's 20 bytes and the overlay's 4 complete the image: 120 + 20 + 4 = 144. `chain` must
  // write exactly this many bytes for each image, or the offsets of the next image no longer hold.
  static constexpr std::size_t kImageSize = 144;

  Converter() { host::report_events_to(this); }
  // Unregisters the listener, so that no pointer to a destroyed fixture stays behind for the next
  // test.
  ~Converter() override { host::report_events_to(nullptr); }

  /// Images with mu-law and T.38 over RTP, a core of two words, and a raw overlay.
  static Octets chain(unsigned images) {
    Octets bytes(images * kImageSize);
    base::ByteWriter out(bytes);
    for (unsigned id = 1; id <= images; ++id) {
      // The overlay count is 2 because the core has an entry in the table like the overlay. The
      // zero is the micro page, which these images do not have.
      out.be32(0x04300000).be32(id).be32(2).be32(kOverlayTable).be32(kPage).be32(0).be32(kText);
      // The distance to the next image counts from the start of this one; zero ends the chain.
      out.be32(id < images ? kImageSize : 0);
      // An entry is id, format, offset and size. Format 1 marks the overlay as raw; the core below
      // has format 0 and is read as sections.
      out.be32(7).be32(1).be32(kCore + 20).be32(4);
      out.be32(0).be32(0).be32(kCore).be32(20);
      // Words 0, 10 and 19 of the page: bit 15 of the codecs for mu-law, bit 1 of the features for
      // RTP, and bit 3 of word 19 for T.38.
      out.be16(0x8000).fill(18).be16(0x0002).fill(16).be16(0x0008).fill(10);
      out.text("a\nb\nc", 6);
      // A section gives its length in words and its word address, each with the low half first,
      // then the code/data word and the data. Word address 0x0A00 is byte address 0x1400, which is
      // what the listing shows.
      out.be16(2).be16(0).be16(0x0A00).be16(0).be16(0).be16(0x1234).be16(0x00FF);
      // A section of length zero ends the core, and the checksum follows: 0x1234 XOR 0x00FF =
      // 0x12CB. The last four bytes are the raw overlay.
      out.be32(0).be16(0x12CB).fill(4);
    }
    return bytes;
  }

  // Overwrites four bytes, high byte first. The bytes come in by value, so the caller's image
  // stays as it was and calls can be nested to change several places. Where only one 16-bit word
  // is meant, the value has to repeat its neighbour.
  static Octets with(Octets bytes, std::size_t offset, std::uint32_t value) {
    base::ByteWriter(std::span(bytes).subspan(offset)).be32(value);
    return bytes;
  }

  /// The image of `chain(1)` with words of its capability page set.
  static Octets with_page(std::initializer_list<std::pair<std::size_t, std::uint16_t>> words) {
    Octets bytes = chain(1);
    for (const auto& [word, value] : words) {
      // Words are written in the order given, so a later pair for the same word replaces an
      // earlier one.
      base::ByteWriter(std::span(bytes).subspan(kPage + 2 * word)).be16(value);
    }
    return bytes;
  }

  /// What level 2 shows of the only image of `bytes`.
  std::string shown(Octets bytes, int level = 2) {
    EXPECT_EQ(convert(std::move(bytes)), 1);
    // Drops what the conversion printed, so that the result is the display's text alone.
    printed.clear();
    // After a refused conversion the list may be empty; the test then fails on its expectations
    // and does not read past the end.
    if (!list.items().empty()) dspi_display_image(list.items()[0], level);
    return printed;
  }

  // Puts a header of 40 bytes before one image, with `offset` at byte 8 telling where the chain
  // starts and `options` at byte 32. An offset of 40 is therefore the correct one.
  static Octets behind_header(std::uint32_t offset, std::uint32_t options) {
    Octets bytes = with(with(with(Octets(40), 0, 0xFF544E49), 8, offset), 32, options);
    const Octets image = chain(1);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
  }

  // Gives 1 when the whole chain is accepted and 0 when it is refused. `printed` holds just the
  // messages of this conversion until something is displayed.
  int convert(Octets bytes) {
    printed.clear();
    // The bytes are kept in the fixture and not in a local, so they still exist when an image of
    // `list` is displayed later. The next call replaces them.
    code_ = std::move(bytes);
    return dspld_convert_images(list, code_);
  }

  dspld_images list;
  std::string printed;

 private:
  void console(std::string_view text) override { printed += text; }

  Octets code_;
};

TEST_F(Converter, DescribesEveryImageOfAChain) {
  ASSERT_EQ(convert(chain(3)), 1);
  ASSERT_EQ(list.items().size(), 3);
  const dspld_image_desc& image = list.items()[2];
  EXPECT_EQ(image.id, 3);
  // Offsets in a description count from the start of all the bytes, not of the image: 2 * 144 +
  // 120 = 408 for the third core.
  EXPECT_EQ(image.core.offset, 2 * kImageSize + kCore);
  ASSERT_EQ(image.overlays.items().size(), 1);
  EXPECT_EQ(image.overlays.items()[0].id, 7);

  std::vector<std::pair<int, int>> codecs;
  for (const auto& codec : image.codecs.items())
    codecs.emplace_back(codec.codec_type, codec.encapsulation);
  // Bit 15 of the codecs gives two codecs over RTP (3), and T.38 (0x81) comes over RTP and UDP
  // (4). The parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(codecs, (decltype(codecs){{0x09, 3}, {0x90, 3}, {0x81, 3}, {0x81, 4}}));

  dspi_display_image(image, 4);
  EXPECT_THAT(printed, HasSubstr("Image ID=0x00000003 a Build:? Rel:0.0.0.0, KV2E, C542"));
  EXPECT_THAT(printed, HasSubstr("Section addr=00001400 size=00000004 code/data=0"));
  EXPECT_THAT(printed, HasSubstr("Calc Chksum=12CB  Read ChkSum=12CB"));
}

// The number of images is a 16-bit number, and a chain may have as many as it counts.
TEST_F(Converter, TakesAChainOf65535Images) {
  constexpr std::uint32_t kImages = 65535;
  constexpr std::uint32_t kHeaderSize = 32;
  // Each image is a bare header without overlays, page or text, which keeps the largest chain at
  // 65535 * 32 = 2097120 bytes.
  Octets bytes(kImages * kHeaderSize);
  base::ByteWriter out(bytes);
  for (std::uint32_t id = 1; id <= kImages; ++id) {
    out.be32(0x04300000).be32(id).be32(0).be32(0).be32(0).be32(0).be32(0);
    out.be32(id < kImages ? kHeaderSize : 0);
  }
  // On failure the message names the header at which the conversion stopped.
  ASSERT_EQ(convert(std::move(bytes)), 1) << printed;
  ASSERT_EQ(list.items().size(), kImages);
  EXPECT_EQ(list.items().back().id, kImages);
}

// Words 21 to 24 of the capability page are the echo remover's instances: the tail in the low
// byte, and a bit for each use.
TEST_F(Converter, ShowsEachEchoRemoverInstanceThatTheImageHas) {
  // Each call sets two words. Word 21 becomes 0xA014: tail 0x14 = 20 ms and two use bits, 15 and
  // 13. Word 22 stays zero, so instance 1 must not appear. Words 23 and 24 become 0x1820 and
  // 0x4001, with tails of 32 and 1 ms.
  const Octets image = with(with(chain(1), kPage + 42, 0xA0140000), kPage + 46, 0x18204001);
  ASSERT_EQ(convert(image), 1);
  dspi_display_image(list.items()[0], 2);
  EXPECT_THAT(printed, HasSubstr("\n  AER inst 0:            tail=20 ms,usage=[ hs hf]\n"
                                 "  AER inst 2:            tail=32 ms,usage=[ gl_hs gl_hes]\n"
                                 "  AER inst 3:            tail=1 ms,usage=[ hes]\n"));
  EXPECT_THAT(printed, testing::Not(HasSubstr("AER inst 1")));
  printed.clear();
  dspi_display_image(list.items()[0], 1);
  EXPECT_THAT(printed, testing::Not(HasSubstr("AER inst")));
}

// Each feature is shown by the bit of the capability page that announces it, and each number
// by its word.
TEST_F(Converter, ShowsEachFeatureAndNumberOfTheCapabilityPage) {
  enum Word : std::size_t { Features = 10, Codecs2 = 11, Cap7 = 19 };
  const struct {
    std::size_t word;
    unsigned bit;
    const char* label;
  } features[] = {
      {Features, 9, "tone_detect:"},    {Features, 10, "digit_relay:"},
      {Features, 13, "ecu:"},           {Features, 14, "aer:"},
      {Features, 7, "conf:"},           {Features, 4, "ADPCM:"},
      {Features, 8, "Long Tail EC:"},   {Features, 11, "AAL2:"},
      {Codecs2, 11, "HDLC mode:"},      {Cap7, 0, "Proprietary fax relay:"},
      {Cap7, 1, "FRF11 fax relay:"},    {Cap7, 2, "AAL2 fax relay:"},
      {Cap7, 3, "T.38 fax relay:"},     {Features, 3, "VQMON stat:"},
      {Cap7, 6, "PLC (G.711 App. I):"}, {Cap7, 7, "NMU (G.711 App. II):"},
      {Cap7, 8, "Mips Agent:"},
  };
  // Builds a whole line, with the value at a fixed column and a newline at both ends. Without
  // these a search for "5 ms" would also succeed on "5.5 ms", and one for "3" on "32". A label
  // must not exceed 23 characters, or `resize` would cut it.
  const auto line = [](std::string label, const char* value) {
    label.resize(23, ' ');
    return "\n  " + label + value + "\n";
  };
  for (const auto& set : features) {
    // Clears the feature words that `chain` fills, then sets a single bit. The pair under test
    // stands last, because it may name a word that was just cleared.
    const std::string text =
        shown(with_page({{Features, 0}, {Cap7, 0}, {set.word, std::uint16_t(1U << set.bit)}}));
    for (const auto& each : features) {
      // Checks all labels against the one bit that is set, so a bit that switches on a second
      // feature fails as well as one that switches on none.
      EXPECT_THAT(text, HasSubstr(line(each.label, &each == &set ? "Supported" : "Not Supported")))
          << set.label;
    }
  }

  // In word 17 the value 0x15 sets bits 0, 2 and 4, the three generators; 0x2A further down sets
  // bits 1, 3 and 5, the three detectors.
  const std::string numbers =
      shown(with_page({{1, 9}, {12, 3}, {13, 7}, {14, 5}, {15, 0x0008}, {17, 0x15}}));
  for (const std::string& expected :
       {line("num_channels:", "3"), line("num_pcm_only_channels:", "5"), line("ec_tail:", "7"),
        line("aer_tail:", "9"), line("PCM/LBRC config:", "OVERLAY"),
        line("caller id:", "US Gen;NTT Gen;ETSI Gen;")}) {
    EXPECT_THAT(numbers, HasSubstr(expected));
  }
  // 0xFFF7 is every bit except bit 3, which shows that the other fifteen do not select "OVERLAY".
  const std::string others = shown(with_page({{15, 0xFFF7}, {17, 0x2A}}));
  EXPECT_THAT(others, HasSubstr(line("PCM/LBRC config:", "standard")));
  EXPECT_THAT(others, HasSubstr(line("caller id:", "US Det;NTT Det;ETSI Det;")));

  // The frame size is the highest of its three bits; the low byte counts the playout segments.
  const struct {
    // For example 0xE00C has bits 15, 14 and 13 set, so bit 15 wins with 5 ms, and 0x0C gives 12
    // segments. 0x1F00 has none of the three and must read as unknown, although other bits of the
    // high byte are set.
    std::uint16_t word;
    const char* size;
    const char* segments;
  } frames[] = {{0xE00C, "5 ms", "12"},
                {0x6003, "5.5 ms", "3"},
                {0x20FF, "10 ms", "255"},
                {0x1F00, "unknown", "0"}};
  for (const auto& [word, size, segments] : frames) {
    const std::string text = shown(with_page({{20, word}}));
    EXPECT_THAT(text, HasSubstr(line("frame size:", size))) << size;
    EXPECT_THAT(text, HasSubstr(line("Max playout segments:", segments))) << size;
  }
}

// The first line names the build, the release, the platform and the processor, and from level 2
// on the codec words; it is cut into pieces of 58 characters, each further piece indented.
TEST_F(Converter, SummarisesEachImageOnItsFirstLines) {
  // The prefix is 20 characters wide, as is the indent of the further pieces. The unknown names
  // make a summary of 69 characters, which gives one piece of 58 and one of 11.
  const auto wrapped = [](std::string_view summary) {
    std::string text = "Image ID=0x00000001 ";
    for (const char* indent = ""; !summary.empty(); indent = "                    ") {
      text += indent + std::string(summary.substr(0, 58)) + "\n";
      // `substr` stops at the end by itself, but `remove_prefix` must not be given more than is
      // left.
      summary.remove_prefix(std::min<std::size_t>(58, summary.size()));
    }
    return text;
  };
  const struct {
    std::uint16_t processor;
    std::uint16_t platform;
    const char* names;
  } chips[] = {
      {0, 0, "KV2E, C542"},
      {1, 1, "VPBX, C548F/C549F"},
      {9, 2, "TNET501, C549/5409"},
      {16, 3, "TNET1050, C6416"},
      {17, 4, "Unknown Platform!, Unknown Processor!"},
  };
  for (const auto& [processor, platform, names] : chips) {
    // Words 2 to 5 are the four parts of the release, and words 6 and 7 hold the build as
    // characters, high byte first: 0x4142 and 0x3132 read "AB12".
    const Octets image = with_page({{2, 1},
                                    {3, 22},
                                    {4, 333},
                                    {5, 4444},
                                    {6, 0x4142},
                                    {7, 0x3132},
                                    {8, processor},
                                    {9, platform}});
    // Compares the whole output, so at level 1 the codec words must be absent although the image
    // has codecs.
    EXPECT_EQ(shown(image, 1), wrapped(std::string("a Build:AB12 Rel:1.22.333.4444, ") + names));
  }
  EXPECT_EQ(shown(chain(1), 0), "");

  // The image's text has three lines: "a" opens the summary, "b" is the input file and "c" the
  // command line. Features 0x0002 is left from `chain`.
  const std::string expected =
      wrapped(
          "a Build:? Rel:0.0.0.0, KV2E, C542, Codecs 0x8001, Codecs2 0x0203, Features "
          "0x0002, Cap4 0x0405, Cap5 0x0607, Cap6 0x0809, Cap7 0x0A0B") +
      "  Input File:       b\n  Command Line:     c\n";
  const std::string text = shown(with_page(
      {{0, 0x8001}, {11, 0x0203}, {15, 0x0405}, {16, 0x0607}, {17, 0x0809}, {19, 0x0A0B}}));
  // Only the start is compared, since level 2 goes on with the features and the lists checked
  // below.
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_THAT(text, HasSubstr("\n  Codecs:           G711 mu-law       RTP         vif=0\n"
                              "                    Clear Channel     RTP         vif=0\n"));
  EXPECT_THAT(text, HasSubstr("\n  Overlays:         ID=0x00000007 p_data=0x0000008C  "
                              "size=0x00000004\n"));
}

// From level 3 on the sections and the checksum of each block are listed, and level 4 adds the
// words, each line after its DSP address.
TEST_F(Converter, ListsTheSectionsAndWarnsOfAWrongChecksumAndOfBytesBehindIt) {
  // Damage of this kind is reported by the display and not refused by the conversion. With format
  // 0 the overlay's four zero bytes become an end mark with no checksum behind it. A core size of
  // 22 reaches two bytes into the overlay, from 0x8C to 0x8E. In the lists of unwanted text, "*"
  // stands for any warning.
  const struct {
    const char* what;
    Octets image;
    int level;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  } cases[] = {
      {"a whole core at level 4",
       chain(1),
       4,
       {"\n                    Calc Chksum=12CB  Read ChkSum=12CB\n",
        "\n                    00001400: 1234 00FF\n"},
       {"*"}},
      {"a whole core at level 3",
       chain(1),
       3,
       {"Section addr=00001400 size=00000004 code/data=0\n"},
       {"00001400:"}},
      {"at level 2",
       chain(1),
       2,
       {"  Core code:        p_data=0x00000078  size=0x00000014\n"},
       {"Section", "Chksum"}},
      {"a wrong checksum",
       with(chain(1), kCore + 16, 0x000012CA),
       3,
       {"\n***********************Calc Chksum=12CB  Read ChkSum=12CA\n"},
       {}},
      {"an overlay of sections that ends before its checksum",
       with(chain(1), kOverlayTable + 4, 0),
       3,
       {"\n  Overlays:         ID=0x00000007 p_data=0x0000008C  size=0x00000004\n"
        "*********************** Data ends before section\n"},
       {}},
      {"two bytes behind the checksum",
       with(chain(1), kOverlayTable + 28, 22),
       3,
       {"\n                    Calc Chksum=12CB  Read ChkSum=12CB\n"
        "*********************** Extra data in overlay at 0000008C to 0000008E\n"},
       {}},
  };
  for (const auto& [what, image, level, shown, not_shown] : cases) {
    ASSERT_EQ(convert(image), 1) << what;
    dspi_display_image(list.items()[0], level);
    // `shown` is the list of this case here and hides the fixture's method of that name.
    for (const std::string& text : shown) EXPECT_THAT(printed, HasSubstr(text)) << what;
    for (const std::string& text : not_shown) {
      EXPECT_THAT(printed, testing::Not(HasSubstr(text))) << what;
    }
  }
}

// Each row of the codec table offers its codec, when the image has the row's bits, with each
// encapsulation that the row allows and the image has; a row for any encapsulation gives all six,
// and T.38 also goes over UDP.
TEST_F(Converter, OffersEachCodecOfTheImageWithEachEncapsulationThatItAllows) {
  enum Word : std::size_t { Codecs = 0, Features = 10, Codecs2 = 11, Cap4 = 15, Cap7 = 19 };
  constexpr std::uint32_t kVoice = 0x0001 | 0x0002 | 0x0800 | 0x1000;
  // Zero is a marker for "no restriction" and not an empty set of encapsulations, so the loop
  // below has to test for it before it compares bits.
  constexpr std::uint32_t kAny = 0;
  const struct {
    Word word;
    std::uint16_t mask;
    // Bits that must all be set in the features besides the row's own mask; zero asks for nothing
    // more.
    std::uint32_t feature;
    std::uint32_t encapsulations;
    std::uint16_t type;
  } rows[] = {
      {Codecs, 0x0004, 0, kVoice, 0x51},      {Codecs, 0x0008, 0, kVoice, 0x50},
      {Codecs, 0x0010, 0, kVoice, 0x44},      {Codecs, 0x0020, 0, kVoice, 0x43},
      {Codecs, 0x0040, 0x0010, kVoice, 0x15}, {Codecs, 0x0080, 0x0010, kVoice, 0x14},
      {Codecs, 0x0100, 0x0010, kVoice, 0x49}, {Codecs, 0x0200, 0x0010, kVoice, 0x48},
      {Codecs, 0x0400, 0x0010, kVoice, 0x0D}, {Codecs, 0x0800, 0x0010, kVoice, 0x0C},
      {Codecs, 0x1000, 0x0010, kVoice, 0x0B}, {Codecs, 0x2000, 0x0010, kVoice, 0x0A},
      {Codecs, 0x0400, 0x0010, 0x0002, 0x11}, {Codecs, 0x0800, 0x0010, 0x0002, 0x10},
      {Codecs, 0x1000, 0x0010, 0x0002, 0x0F}, {Codecs, 0x2000, 0x0010, 0x0002, 0x0E},
      {Codecs, 0x4000, 0, kVoice, 0x08},      {Codecs, 0x4000, 0x0004, 0x0004, 0x08},
      {Codecs, 0x8000, 0, kVoice, 0x09},      {Codecs, 0x8000, 0x0004, 0x0004, 0x09},
      {Codecs, 0x8000, 0, kVoice, 0x90},      {Codecs2, 0x0001, 0, kVoice, 0x42},
      {Codecs2, 0x0008, 0, kVoice, 0x45},     {Codecs2, 0x0010, 0, kAny, 0xB0},
      {Codecs2, 0x0020, 0, kAny, 0xB1},       {Codecs2, 0x0040, 0, kVoice, 0x4A},
      {Codecs2, 0x0080, 0, kVoice, 0x4B},     {Codecs2, 0x0200, 0, kAny, 0xB4},
      {Codecs2, 0x0400, 0, kAny, 0xB5},       {Codecs2, 0x1000, 0, kVoice, 0xB2},
      {Cap4, 0x0001, 0, kVoice, 0x60},        {Cap4, 0x0002, 0, kVoice, 0x61},
      {Cap4, 0x0004, 0, kVoice, 0x62},        {Cap4, 0x2000, 0, kAny, 0xB3},
      {Cap4, 0x8000, 0, kAny, 0xB7},          {Features, 0x0200, 0, kAny, 0xB6},
      {Cap7, 0x0001, 0, 0x0002, 0x80},        {Cap7, 0x0002, 0, 0x0001, 0x80},
      {Cap7, 0x0004, 0, 0x0800, 0x80},        {Cap7, 0x0008, 0, 0x0002, 0x81},
  };
  // FRF 11, RTP, VARNIX-3, UDP, AAL2 and AAL1, by their bit in the features.
  const std::pair<std::uint16_t, std::uint16_t> encapsulations[] = {
      {0x0001, 2}, {0x0002, 3}, {0x1000, 1}, {0x8000, 4}, {0x0800, 5}, {0x0004, 7}};

  // 0x5555 and 0xAAAA together set each bit once without its neighbours, and the others set groups
  // or everything. Each is combined with itself as features, with RTP alone, and with 0x0812,
  // which is RTP, AAL2 and the bit 0x0010 that many rows require.
  for (const std::uint16_t bits : {0x5555, 0xAAAA, 0xFFFF, 0x0F0F, 0x00F0}) {
    for (const std::uint16_t features : {bits, std::uint16_t{0x0002}, std::uint16_t{0x0812}}) {
      std::array<std::uint16_t, 20> page{};
      for (const Word word : {Codecs, Codecs2, Cap4, Cap7}) page[word] = bits;
      page[Features] = features;
      Octets image = chain(1);
      base::ByteWriter out{std::span(image).subspan(kPage)};
      for (const std::uint16_t word : page) out.be16(word);

      // The features fill the low half, so a row's 0x0010 tests bit 4 of the feature word.
      const std::uint32_t both = (std::uint32_t{page[Codecs2]} << 16 | features) & ~0x60060000U;
      std::vector<std::pair<int, int>> expected;
      for (const auto& [word, mask, feature, allowed, type] : rows) {
        // With bits 0x0F0F, the row of type 0x0D has its mask 0x0400. Features 0x0002 lack 0x0010,
        // so it is dropped; with 0x0812 it is offered over RTP and AAL2.
        if ((page[word] & mask) != mask || (both & feature) != feature) continue;
        for (const auto& [bit, code] : encapsulations) {
          if (allowed == kAny || ((features & bit) != 0 && (allowed & bit) != 0) ||
              (code == 4 && type == 0x81)) {
            expected.emplace_back(type, code);
          }
        }
      }
      ASSERT_EQ(convert(image), 1);
      std::vector<std::pair<int, int>> offered;
      for (const auto& codec : list.items()[0].codecs.items()) {
        offered.emplace_back(codec.codec_type, codec.encapsulation);
        EXPECT_EQ(codec.vif, 0);
      }
      // The vectors must agree in order too: by row first, then by encapsulation within the row. A
      // codec offered twice would also fail.
      EXPECT_EQ(offered, expected) << std::hex << bits << " " << features;
    }
  }
}

TEST_F(Converter, HonoursTheOptionalHeader) {
  EXPECT_EQ(convert(behind_header(40, 4)), 1);
  EXPECT_EQ(printed, "");
  // Options 6 add bit 1 to the accepted 4 and bring just a warning, whereas bit 0, in 5, refuses
  // the image.
  EXPECT_EQ(convert(behind_header(40, 6)), 1);
  EXPECT_THAT(printed, HasSubstr("Warning: DSP Image is not marked as a DSP image"));
  EXPECT_EQ(convert(behind_header(40, 5)), 0);
  EXPECT_THAT(printed, HasSubstr("Error: DSP Image is compressed"));
  EXPECT_EQ(convert(behind_header(0xFFFFFFF0, 4)), 0);
  EXPECT_THAT(printed,
              HasSubstr("Error: DSP Image header does not appear correct addr=FFFFFFF0\n"));
  // A bad header further on is named by its number, and by where it stands.
  EXPECT_EQ(convert(with(chain(3), 2 * kImageSize, 0x04310000)), 0);
  // The third image starts at 2 * 144 = 288 = 0x120.
  EXPECT_EQ(printed, "Error: DSP Image header #3 does not appear correct addr=00000120\n");
}

// Each case damages the second of three images, with offsets counted from that image. Several
// values would wrap in 32 bits: 0x10000000 entries of 16 bytes come to 0, and 0xFFFFFFFE + 4 to 2.
// The capability page at 240 leaves 48 of the 50 bytes it needs. The link back makes the first
// image the third header visited, hence number 3.
TEST_F(Converter, RefusesWhateverLeadsOutside) {
  const struct {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
    int image;
  } damages[] = {
      {"magic", 0, 0x04310000, 2},
      {"overlay count", 8, 0x10000000, 2},
      {"overlay table", 12, 0xFFFFFFFF, 2},
      {"capability page", 16, 2 * kImageSize - 48, 2},
      {"micro page", 20, 0x1000, 2},
      {"text", 24, 2 * kImageSize, 2},
      {"a chain back to the first", 28, -static_cast<std::uint32_t>(kImageSize), 3},
      {"overlay offset", kOverlayTable + 8, 0xFFFFFFFE, 2},
      {"core size", kOverlayTable + 28, 0xFFFFFFFF, 2},
      {"section length", kCore, 0x00028000, 2},
      {"section address", kCore + 4, 0x00008000, 2},
      {"end of the sections", kCore + 14, 0x00010000, 2},
  };
  for (const auto& [what, offset, value, image] : damages) {
    // Fills the list first, so that the check for an empty list proves that a refusal discards
    // earlier images.
    ASSERT_EQ(convert(chain(1)), 1);
    EXPECT_EQ(convert(with(chain(3), kImageSize + offset, value)), 0) << what;
    EXPECT_THAT(printed, HasSubstr("header #" + std::to_string(image) + " does not appear"))
        << what;
    EXPECT_TRUE(list.items().empty()) << what;
  }
}

// A page or a text that the header does not give reads as zeros and "(none)"; a micro page, a
// text and a section may each end exactly where the bytes or the DSP's memory end.
TEST_F(Converter, TakesWhatEndsExactlyAtTheEndAndNothingForWhatIsMissing) {
  ASSERT_EQ(convert(with(with(chain(1), 16, 0), 24, 0)), 1);
  EXPECT_TRUE(list.items()[0].codecs.items().empty());
  dspi_display_image(list.items()[0], 1);
  EXPECT_EQ(printed, "Image ID=0x00000001 (none) Build:? Rel:0.0.0.0, KV2E, C542\n");

  Octets texted = with(chain(1), 24, kImageSize);
  // The length 4 is given explicitly to include the NUL, which a view of the plain literal would
  // leave out.
  for (const char c : std::string_view("xyz\0", 4)) texted.push_back(static_cast<std::uint8_t>(c));
  ASSERT_EQ(convert(with(texted, 20, kPage)), 1) << "a micro page and a text at the end";
  printed.clear();
  dspi_display_image(list.items()[0], 1);
  EXPECT_THAT(printed, HasSubstr("Image ID=0x00000001 xyz Build:"));
  texted.pop_back();
  EXPECT_EQ(convert(texted), 0) << "a text whose NUL is missing";

  // The section's two words end at byte 0x200000, or one word beyond.
  EXPECT_EQ(convert(with(chain(1), kCore + 4, 0xFFFE000F)), 1);
  EXPECT_EQ(convert(with(chain(1), kCore + 4, 0xFFFF000F)), 0);
}

// A raw block has no sections, so whatever its bytes say, nothing in it leads outside.
TEST_F(Converter, TakesARawCoreWhateverItsBytes) {
  // Byte 20 of the table is the format of its second entry, the core. The two values tried next
  // are ones that `RefusesWhateverLeadsOutside` expects to fail in a core of sections.
  const Octets raw_core = with(chain(1), kOverlayTable + 20, 1);
  EXPECT_EQ(convert(with(raw_core, kCore, 0x00028000)), 1);
  EXPECT_EQ(convert(with(raw_core, kCore + 4, 0x00008000)), 1);
  ASSERT_EQ(list.items().size(), 1);
  EXPECT_EQ(list.items()[0].core.format & 1U, 1U);
  EXPECT_EQ(convert(with(chain(1), kCore, 0x00028000)), 0) << "the same bytes as sections";
}

// At level 4 each line of data holds eight words after the DSP address of the first; only the
// last line of a section holds fewer.
TEST_F(Converter, ListsTheDataOfEachSectionEightWordsALine) {
  ASSERT_EQ(convert(host::factory_dsp_image()), 1);
  dspi_display_image(list.items()[0], 4);
  const std::regex data_line("^ {20}([0-9A-F]{8}):((?: [0-9A-F]{4})+)$");
  std::istringstream lines(printed);
  // Empty unless the line before was a data line, so lines are compared only within one section.
  std::optional<std::pair<unsigned long, std::size_t>> previous;  // Address, words.
  int full_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch fields;
    if (!std::regex_match(line, fields, data_line)) {
      previous.reset();
      continue;
    }
    const unsigned long address = std::stoul(fields[1], nullptr, 16);
    // Each word takes five characters, a space and four digits.
    const std::size_t words = fields[2].length() / 5;
    EXPECT_LE(words, 8U) << line;
    if (previous) {
      EXPECT_EQ(previous->second, 8U) << line;
      // Eight words are 16 bytes, and the addresses count bytes.
      EXPECT_EQ(address, previous->first + 16) << line;
    }
    full_lines += words == 8 ? 1 : 0;
    previous = {address, words};
  }
  // Without this the test would pass on a listing in which the pattern matched nothing.
  EXPECT_GT(full_lines, 10);
}

TEST_F(Converter, TakesTheFactoryImageWholeAndNoShorter) {
  Octets image = host::factory_dsp_image();
  ASSERT_EQ(convert(image), 1);
  dspi_display_images(list, 3);
  EXPECT_THAT(printed, HasSubstr("G729A             RTP"));
  EXPECT_THAT(printed, testing::Not(HasSubstr("*"))) << "a checksum or a length is wrong";
  // Takes off one byte at a time down to no bytes at all, so each possible truncation is tried and
  // must be refused.
  while (!image.empty()) {
    image.pop_back();
    ASSERT_EQ(convert(image), 0) << image.size();
  }
}

}  // namespace
}  // namespace orv
