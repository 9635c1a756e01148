// The developer's view of the converted DSP images.
#include <algorithm>
#include <optional>
#include <utility>

#include "base/text.h"
#include "pform/application/dsp/loader/converter.h"
#include "pform/application/dsp/loader/sections.h"
#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {
namespace {

using enum DspCap;
using Line = base::FixedText<255>;

constexpr int kLevelFields = 2;
constexpr int kLevelSections = 3;
constexpr int kLevelData = 4;

constexpr const char* kIndent = "                    ";
constexpr const char* kAlert = "***********************";

constexpr const char* dsp_platform[] = {"KV2E", "VPBX", "TNET501", "TNET1050"};
constexpr const char* dsp_processor[] = {
    "C542",      "C548F/C549F", "C5420", "C5402", "C5410", "HERC",  "C5409", "C5421", "C5472",
    "C549/5409", "C5441",       "C5510", "C5560", "VDSP",  "C5440", "TITAN", "C6416"};

/// A number, or with `bit` a feature.
struct Field {
  const char* label;
  DspCap word;
  std::optional<unsigned> bit;
};

constexpr Field kFields[] = {
    {"num_channels:", num_channels},
    {"num_pcm_only_channels:", num_pcm_only_channels},
    {"ec_tail:", ec_tail},
    {"tone_detect:", Features, 9},
    {"digit_relay:", Features, 10},
    {"ecu:", Features, 13},
    {"aer:", Features, 14},
    {"conf:", Features, 7},
    {"aer_tail:", aer_tail},
    {"ADPCM:", Features, 4},
    {"Long Tail EC:", Features, 8},
    {"AAL2:", Features, 11},
    {"HDLC mode:", Codecs2, 11},
    {"Proprietary fax relay:", Cap7, 0},
    {"FRF11 fax relay:", Cap7, 1},
    {"AAL2 fax relay:", Cap7, 2},
    {"T.38 fax relay:", Cap7, 3},
    {"VQMON stat:", Features, 3},
    {"PLC (G.711 App. I):", Cap7, 6},
    {"NMU (G.711 App. II):", Cap7, 7},
    {"Mips Agent:", Cap7, 8},
};

struct NamedBit {
  unsigned bit;
  const char* name;
};

constexpr NamedBit kCallerId[] = {{0, "US Gen;"},  {1, "US Det;"},   {2, "NTT Gen;"},
                                  {3, "NTT Det;"}, {4, "ETSI Gen;"}, {5, "ETSI Det;"}};
constexpr NamedBit kAerUsage[] = {
    {15, " hs"}, {14, " hes"}, {13, " hf"}, {12, " gl_hs"}, {11, " gl_hes"}};

Line names_of_bits(std::uint16_t word, std::span<const NamedBit> bits) {
  Line names;
  for (const auto& [bit, name] : bits) {
    if ((word >> bit & 1U) != 0) names.append(name);
  }
  return names;
}

const char* name_or(std::span<const char* const> names, std::size_t index, const char* unknown) {
  return index < names.size() ? names[index] : unknown;
}

const char* frame_size_name(const dspld_capability_page& page) {
  if (page.has(frame_size, 15)) return "5 ms";
  if (page.has(frame_size, 14)) return "5.5 ms";
  return page.has(frame_size, 13) ? "10 ms" : "unknown";
}

Line dspi_gen_desc(const dspld_capability_page& page, int level) {
  std::array<std::uint8_t, 4> code{};
  base::ByteWriter(code).be16(page.from(Build)[0]).be16(page.from(Build)[1]);
  const Line build = code[0] == 0 ? "?" : base::ByteReader(code).text(code.size());
  const auto release = page.from(Rel);
  Line text = Line::format("Build:%s Rel:%d.%d.%d.%d, %s, %s", build.c_str(), release[0],
                           release[1], release[2], release[3],
                           name_or(dsp_platform, page[platform], "Unknown Platform!"),
                           name_or(dsp_processor, page[processor], "Unknown Processor!"));
  if (level >= kLevelFields) {
    text.append(Line::format(
        ", Codecs 0x%4.4X, Codecs2 0x%4.4X, Features 0x%4.4X, Cap4 0x%4.4X, Cap5 0x%4.4X, "
        "Cap6 0x%4.4X, Cap7 0x%4.4X",
        page[Codecs], page[Codecs2], page[Features], page[Cap4], page[Cap5], page[Cap6],
        page[Cap7]));
  }
  return text;
}

void dspi_print_multi_line_string(std::string_view text) {
  using Piece = base::FixedText<58>;
  const char* indent = "";
  do {
    const Piece piece(text);
    XdbgPrintf("%s%s\n", std::exchange(indent, kIndent), piece.c_str());
    text.remove_prefix(piece.size());
  } while (!text.empty());
}

void display_fields(const dspld_capability_page& page) {
  for (const auto& [label, word, bit] : kFields) {
    if (bit) {
      XdbgPrintf("  %-23s%s\n", label, page.has(word, *bit) ? "Supported" : "Not Supported");
    } else {
      XdbgPrintf("  %-23s%d\n", label, page[word]);
    }
  }
  XdbgPrintf("  PCM/LBRC config:       %s\n", page.has(Cap4, 3) ? "OVERLAY" : "standard");
  XdbgPrintf("  frame size:            %s\n", frame_size_name(page));
  XdbgPrintf("  Max playout segments:  %d\n", page[frame_size] & 0xFF);
  XdbgPrintf("  caller id:             %s\n", names_of_bits(page[Cap6], kCallerId).c_str());
  for (int instance = 0; instance < 4; ++instance) {
    const std::uint16_t word = page.from(aer_instances)[instance];
    if (word == 0) continue;
    XdbgPrintf("  AER inst %d:            tail=%d ms,usage=[%s]\n", instance, word & 0xFF,
               names_of_bits(word, kAerUsage).c_str());
  }
}

/// Returns the exclusive-or of the section's words.
std::uint16_t display_section(const DspSection& section, std::uint32_t format, int level) {
  constexpr std::size_t kBytesPerLine = 16;
  const auto address = static_cast<unsigned>(section.address);
  XdbgPrintf("%sSection addr=%8.8X size=%8.8X code/data=%d\n", kIndent, address,
             static_cast<unsigned>(section.data.size()), section.code_or_data);
  std::uint16_t checksum = 0;
  for (base::ByteReader in(section.data); in.remaining() != 0;) {
    auto line = Line::format("%8.8X:", address + static_cast<unsigned>(in.position()));
    do {
      const std::uint16_t word = dspi_read_dsp16(in, format);
      checksum ^= word;
      line.append(Line::format(" %4.4X", word));
    } while (in.remaining() != 0 && in.position() % kBytesPerLine != 0);
    if (level >= kLevelData) XdbgPrintf("%s%s\n", kIndent, line.c_str());
  }
  return checksum;
}

void dspi_display_dsp_data(const dspld_overlay_desc& block, int level) {
  if (level < kLevelSections || block.data.empty() || (block.format & DSPLD_RAW) != 0) return;
  base::ByteReader in(block.data);
  std::uint16_t calculated = 0;
  while (const std::optional<DspSection> section = dspi_next_section(in, block.format)) {
    calculated ^= display_section(*section, block.format, level);
  }
  const std::uint16_t stored = dspi_read_dsp16(in, block.format);
  if (!in.ok()) {
    XdbgPrintf("%s Data ends before section\n", kAlert);
    return;
  }
  XdbgPrintf("%sCalc Chksum=%4.4X  Read ChkSum=%4.4X\n", calculated == stored ? kIndent : kAlert,
             calculated, stored);
  if (in.remaining() != 0) {
    XdbgPrintf("%s Extra data in overlay at %8.8X to %8.8X\n", kAlert,
               block.offset + static_cast<unsigned>(in.position()),
               block.offset + static_cast<unsigned>(block.data.size()));
  }
}

void display_contents(const dspld_image_desc& image, int level) {
  const char* label = "  Codecs:           ";
  for (const dspld_codec_desc& codec : image.codecs.items()) {
    XdbgPrintf("%s%-17s %-11s vif=%d\n", std::exchange(label, kIndent),
               dspld_codec_type_to_string(codec.codec_type),
               dspld_encap_to_string(codec.encapsulation), codec.vif);
  }
  XdbgPrintf("  Core code:        p_data=0x%8.8X  size=0x%8.8X\n", image.core.offset,
             static_cast<unsigned>(image.core.data.size()));
  dspi_display_dsp_data(image.core, level);
  label = "  Overlays:         ";
  for (const dspld_overlay_desc& overlay : image.overlays.items()) {
    XdbgPrintf("%sID=0x%8.8X p_data=0x%8.8X  size=0x%8.8X\n", std::exchange(label, kIndent),
               overlay.id, overlay.offset, static_cast<unsigned>(overlay.data.size()));
    dspi_display_dsp_data(overlay, level);
  }
}

}  // namespace

void dspi_display_image(const dspld_image_desc& image, int level) {
  if (level < 1) return;
  std::string_view text = image.text;
  base::FixedText<511> summary = Line(base::take_field(text, '\n')).view();
  summary.push_back(' ');
  summary.append(dspi_gen_desc(image.capabilities, level));
  XdbgPrintf("Image ID=0x%8.8X ", image.id);
  dspi_print_multi_line_string(summary);
  if (level < kLevelFields) return;

  for (const char* label : {"  Input File:       ", "  Command Line:     "}) {
    XdbgPutS(label);
    dspi_print_multi_line_string(base::take_field(text, '\n'));
  }
  display_fields(image.capabilities);
  display_contents(image, level);
}

void dspi_display_images(const dspld_images& list, int level) {
  for (const dspld_image_desc& image : list.items()) dspi_display_image(image, level);
}

}  // namespace orv
