// The restart indication: what the DSP can do, as a text and as the usable codecs.
#include <span>

#include "base/text.h"
#include "pform/application/dsp/api/codec_profile.h"
#include "pform/application/dsp/api/commands.h"
#include "pform/application/dsp/api/handlers.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/api/message.h"
#include "pform/application/dsp/loader/capabilities.h"
#include "port/console.h"

namespace orv {
namespace {

using enum DspCap;
using Line = base::FixedText<127>;

struct Wording {
  const char* set;
  const char* clear;
};
constexpr Wording kEnabled{" enabled", " disabled"};
constexpr Wording kSupported{" supported", " not supported"};

struct Capability {
  unsigned bit;
  const char* name;
  /// Blanks bring the line for a set bit to this length; that for a clear bit gets as many.
  std::size_t width = 0;
  Wording wording = kEnabled;
};

constexpr Capability kSection1[] = {
    {2, "G.723.1A 6.3Kbps"},
    {3, "G.723.1A 5.3Kbps"},
    {4, "G.729AB"},
    {5, "G.729B"},
    {10, "G.726 40Kbps"},
    {11, "G.726 32Kbps"},
    {12, "G.726 24Kbps"},
    {13, "G.726 16Kbps"},
    {14, "G.711 64Kbps A-law"},
    {15, "G.711 64Kbps u-law"},
};
constexpr Capability kSection2[] = {
    {1, "RTP"},
    {3, "VQM Statistics"},
    {4, "ADPCM"},
    {7, "Conferencing"},
    {8, "Long Tail Echo Canceller"},
    {9, "Tone Detect"},
    {10, "DTMF Relay"},
    {11, "AAL2"},
    {13, "ECU"},
    {14, "AER"},
    {15, "Transparent"},
};
constexpr Capability kSection3[] = {
    {0, "G.728"},
    {1, "8kHz sampling rate", 0, kSupported},
    {2, "16kHz sampling rate", 0, kSupported},
    {3, "G.729E"},
    {4, "Modem V.34, V.90"},
    {5, "Modem V.32 and below"},
    {6, "GSM EFR"},
    {7, "GSM FR"},
    {8, "Encryption RC4/MMH"},
    {9, "Fax Modem"},
    {10, "Clear Data Channel"},
    {11, "HDLC"},
    {13, "AIC22 support"},
    {14, "AIC10 support"},
    {15, "", 0, {"ILBC present", "iLBC not present"}},
};
constexpr Capability kSection4[] = {
    {0, "G722 64K"},
    {1, "G722 56K"},
    {2, "G722 48K"},
    {14, "FAXSLF"},
};
constexpr Capability kSection5[] = {
    {0, "V21 tone detect", 27},     {1, "V25A tone detect", 27},    {2, "CPT tone detect", 27},
    {3, "V18A tone detect", 27},    {4, "SS7COT tone detect", 27},  {5, "SF tone detect", 27},
    {6, "CNG tone detect", 27},     {7, "SS7COR tone detect", 27},  {8, "TT1K tone detect", 27},
    {9, "CIDCAS tone detect", 27},  {10, "DTMF tone detect", 27},   {11, "MFR1 tone detect", 27},
    {12, "MFR2FW tone detect", 27}, {13, "MFR2BW tone detect", 27}, {14, "V25rx tone detect", 27},
};
constexpr Capability kSection6[] = {
    {0, "CID USGEN", 19},
    {1, "CID USDET", 19},
    {2, "CID NTTGEN", 19},
    {3, "CID NTTDET", 19},
    {4, "CID ETSIGEN", 19},
    {5, "CID ETSIDET", 19},
    {6, "Announcements", 0, {" supported enabled", " not supported"}},
    {7, "GCIIOM2", 15},
    {8, "ATM", 15},
    {9, "AAL5", 15},
    {10, "UDPIP", 15},
    {11, "RTCP", 15},
    {12, "HDHPI", 15},
    {13, "DSPCAS", 15},
    {14, "CLKMULT", 15},
    {15, "IDLE2", 15},
};
constexpr Capability kSectionA[] = {
    {2, "AAL2 Fax Relay"},    {3, "T.38 Fax Relay"}, {6, "Appendix I supported"},
    {7, "G.711 Appendix II"}, {8, "MIPS agent"},
};
constexpr Capability kSectionB[] = {
    {13, "10 ms voice frame size", 0, kSupported},
    {14, "5.5 ms voice frame size", 0, kSupported},
    {15, "5 ms voice frame size", 0, kSupported},
};
constexpr Capability kProcessors[] = {
    {1, " C548/549,"},     {3, " C5402,"},  {6, " C5409,"},
    {7, " C5421,"},        {8, " C5472,"},  {9, " C549/C5409 combination,"},
    {10, " C5441/C5444,"}, {11, " C5510,"}, {13, " VDSP"},
};

/// The lines for consecutive words, from `aer_tail` and from `num_channels` on.
constexpr const char* kReleaseLines[] = {
    "AER tail length                    = %d\n", "Release version of the DSP code    = %d\n",
    "Subrelease version of the DSP code = %d\n", "Build revision number              = %d\n",
    "Build subrevision number           = %d\n", "Build subrevision number_1         = %d\n",
    "Build subrevision number_2         = %d\n",
};
constexpr const char* kChannelLines[] = {
    "Maximum number of channels supported = %d\n",
    "Line ECU Tail Duration (in ms) = %d\n",
    "Number of PCM only channels (non-fax, non-low-bit-rate codec) = %d\n",
};

/// The indication has this word more than an image's page.
constexpr std::size_t kCallerIdFragmentWord = 25;

base::FixedText<20479> info;

void add_heading(char section) {
  // The first heading has always been one sign short.
  info.append(Line::format("\nDSP Capabilities %c =================================%s\n", section,
                           section == '1' ? "" : "="));
}

void add_bits(std::uint16_t word, std::span<const Capability> capabilities) {
  for (const auto& [bit, name, width, wording] : capabilities) {
    const std::size_t length = Line::format("%s%s", name, wording.set).size();
    info.append(Line::format("%s%s%*s\n", name,
                             (word >> bit & 1U) != 0 ? wording.set : wording.clear,
                             static_cast<int>(width - std::min(width, length)), ""));
  }
  info.append("=====================================================\n\n");
}

void add_section(char section, std::uint16_t word, std::span<const Capability> capabilities) {
  add_heading(section);
  add_bits(word, capabilities);
}

void add_values(std::span<const std::uint16_t> words, std::span<const char* const> formats) {
  for (std::size_t i = 0; i < formats.size(); ++i) info.append(Line::format(formats[i], words[i]));
}

void describe(const dspld_capability_page& page, int caller_id_fragment) {
  info.clear();
  add_section('1', page[Codecs], kSection1);
  add_values(page.from(aer_tail), kReleaseLines);
  info.append("DSP Processor Type supported: ");
  for (const Capability& type : kProcessors) {
    if (page.has(processor, type.bit)) info.append(type.name);
  }
  info.append(page[platform] != 0 ? "\nTimeslot Configuration: multi-channel\n"
                                  : "\nTimeslot Configuration: 2 channels per 16-bit timeslot\n");
  add_section('2', page[Features], kSection2);
  add_section('3', page[Codecs2], kSection3);
  add_values(page.from(num_channels), kChannelLines);
  add_section('4', page[Cap4], kSection4);
  add_section('5', page[Cap5], kSection5);
  add_section('6', page[Cap6], kSection6);
  add_section('A', page[Cap7], kSectionA);
  add_heading('B');
  info.append(Line::format("Maximum voice jitter size in codeword segments = %d\n",
                           page[frame_size] & 0xFF));
  add_bits(page[frame_size], kSectionB);
  info.append(Line::format("Caller ID maximum message fragment length (in bytes) = %d\n",
                           caller_id_fragment));
}

void note_usable_codecs(const dspld_capability_page& page) {
  G723_1_v = page.has(Codecs, 2);
  G729AB_v = page.has(Codecs, 4);
  G711Alaw_v = page.has(Codecs, 14);
  G711Ulaw_v = page.has(Codecs, 15);
  G728_v = page.has(Codecs2, 0);
  iLBC_v = page.has(Codecs2, 15);
  G722_64_v = page.has(Cap4, 0);

  const auto show = [](std::uint8_t usable, const char* text) { return usable != 0 ? text : " "; };
  port::printf("Usable Codec List: %s%s%s%s%s%s%s%s\n", show(G711Ulaw_v, "G.711U"),
               show(G711Alaw_v, " ,G.711A, "), show(G723_1_v, " ,G.723 6.3K"),
               show(G726_32K_v, " ,G.726 32K"), show(G729AB_v, " ,G.729AB"),
               show(G728_v, " ,G.728"), show(G722_64_v, " ,G.722 64K"), show(iLBC_v, " ,ILBC"));
}

}  // namespace

void d2m_restart_indication(const DspIndication& message) {
  constexpr unsigned kSampling16kHz = 2;
  Xspy(dspapi_spy_key(), SPY_ENTER, "DSPAPI: TCID(*) Rx='restart_indication'");
  base::ByteReader in(message.payload);
  const auto page = dspld_capability_page::read(in);
  describe(page, message.word(kCallerIdFragmentWord));
  note_usable_codecs(page);
  dsp_hw_config(page.has(Codecs2, kSampling16kHz) ? 1 : 0);
}

std::string_view dsp_info_str() {
  return info;
}

}  // namespace orv
