// The codecs and packet encapsulations that a capability page can announce.
#include "pform/application/dsp/loader/capabilities.h"

#include <algorithm>

namespace orv {
namespace {

using enum DspCap;

// Bits of the word Features.
constexpr std::uint16_t kFrf11 = 0x0001;
constexpr std::uint16_t kRtp = 0x0002;
constexpr std::uint16_t kAal1 = 0x0004;
constexpr std::uint16_t kAdpcm = 0x0010;
constexpr std::uint16_t kAal2 = 0x0800;
constexpr std::uint16_t kVarnix3 = 0x1000;
constexpr std::uint16_t kUdp = 0x8000;

constexpr std::uint16_t kVoiceSet = kFrf11 | kRtp | kAal2 | kVarnix3;
/// Every encapsulation, whether or not the page announces it.
constexpr std::uint16_t kAny = 0x0008;

constexpr std::uint16_t kT38FaxRelay = 0x81;

struct CodecRow {
  DspCap word;
  std::uint16_t mask;
  std::uint16_t features;
  std::uint16_t encapsulations;
  std::uint16_t type;
  const char* name;
};

constexpr CodecRow dspCodecsMap[] = {
    {Codecs, 0x0004, 0, kVoiceSet, 0x51, "G723 6.3K"},
    {Codecs, 0x0008, 0, kVoiceSet, 0x50, "G723 5.3K"},
    {Codecs, 0x0010, 0, kVoiceSet, 0x44, "G729A"},
    {Codecs, 0x0020, 0, kVoiceSet, 0x43, "G729"},
    {Codecs, 0x0040, kAdpcm, kVoiceSet, 0x15, "G727 40K"},
    {Codecs, 0x0080, kAdpcm, kVoiceSet, 0x14, "G727 32K"},
    {Codecs, 0x0100, kAdpcm, kVoiceSet, 0x49, "G727 24K"},
    {Codecs, 0x0200, kAdpcm, kVoiceSet, 0x48, "G727 16K"},
    {Codecs, 0x0400, kAdpcm, kVoiceSet, 0x0D, "G726 40K"},
    {Codecs, 0x0800, kAdpcm, kVoiceSet, 0x0C, "G726 32K"},
    {Codecs, 0x1000, kAdpcm, kVoiceSet, 0x0B, "G726 24K"},
    {Codecs, 0x2000, kAdpcm, kVoiceSet, 0x0A, "G726 16K"},
    {Codecs, 0x0400, kAdpcm, kRtp, 0x11, "G726 40K MSBF"},
    {Codecs, 0x0800, kAdpcm, kRtp, 0x10, "G726 32K MSBF"},
    {Codecs, 0x1000, kAdpcm, kRtp, 0x0F, "G726 24K MSBF"},
    {Codecs, 0x2000, kAdpcm, kRtp, 0x0E, "G726 16K MSBF"},
    {Codecs, 0x4000, 0, kVoiceSet, 0x08, "G711 A-law"},
    {Codecs, 0x4000, kAal1, kAal1, 0x08, "G711 A-law"},
    {Codecs, 0x8000, 0, kVoiceSet, 0x09, "G711 mu-law"},
    {Codecs, 0x8000, kAal1, kAal1, 0x09, "G711 mu-law"},
    {Codecs, 0x8000, 0, kVoiceSet, 0x90, "Clear Channel"},
    {Codecs2, 0x0001, 0, kVoiceSet, 0x42, "G728 16K"},
    {Codecs2, 0x0008, 0, kVoiceSet, 0x45, "G729E"},
    {Codecs2, 0x0010, 0, kAny, 0xB0, "V.90 & V.34"},
    {Codecs2, 0x0020, 0, kAny, 0xB1, "<=V.32"},
    {Codecs2, 0x0040, 0, kVoiceSet, 0x4A, "GSM EFR"},
    {Codecs2, 0x0080, 0, kVoiceSet, 0x4B, "GSM FR"},
    {Codecs2, 0x0200, 0, kAny, 0xB4, "Fax Temination"},
    {Codecs2, 0x0400, 0, kAny, 0xB5, "Clear Data"},
    {Codecs2, 0x1000, 0, kVoiceSet, 0xB2, "V.22 Modem Relay"},
    {Cap4, 0x0001, 0, kVoiceSet, 0x60, "G722 64K"},
    {Cap4, 0x0002, 0, kVoiceSet, 0x61, "G722 56K"},
    {Cap4, 0x0004, 0, kVoiceSet, 0x62, "G722 48K"},
    {Cap4, 0x2000, 0, kAny, 0xB3, "K56Flex"},
    {Cap4, 0x8000, 0, kAny, 0xB7, "V.92"},
    {Features, 0x0200, 0, kAny, 0xB6, "Signaling Only"},
    {Cap7, 0x0001, 0, kRtp, 0x80, "Fax Relay"},
    {Cap7, 0x0002, 0, kFrf11, 0x80, "Fax Relay"},
    {Cap7, 0x0004, 0, kAal2, 0x80, "Fax Relay"},
    {Cap7, 0x0008, 0, kRtp, 0x81, "T.38 Fax Relay"},
};

struct EncapsulationRow {
  std::uint16_t bit;
  std::uint16_t code;
  const char* name;
};

constexpr EncapsulationRow dspEncapMap[] = {
    {kFrf11, 2, "FRF 11"}, {kRtp, 3, "RTP"},   {kVarnix3, 1, "VARNIX-3"},
    {kUdp, 4, "UDP"},      {kAal2, 5, "AAL2"}, {kAal1, 7, "AAL1"},
};

bool applies(const CodecRow& codec, const dspld_capability_page& page) {
  return (page[codec.word] & codec.mask) == codec.mask &&
         (page[Features] & codec.features) == codec.features;
}

bool carries(const EncapsulationRow& encapsulation, const CodecRow& codec,
             const dspld_capability_page& page) {
  return codec.encapsulations == kAny ||
         (page[Features] & codec.encapsulations & encapsulation.bit) != 0 ||
         (encapsulation.bit == kUdp && codec.type == kT38FaxRelay);
}

}  // namespace

std::size_t dspld_process_codecs(const dspld_capability_page& page,
                                 std::span<dspld_codec_desc> list) {
  std::size_t count = 0;
  for (const CodecRow& codec : dspCodecsMap) {
    for (const EncapsulationRow& encapsulation : dspEncapMap) {
      if (!applies(codec, page) || !carries(encapsulation, codec, page)) continue;
      if (count < list.size()) list[count] = {codec.type, 0, encapsulation.code};
      ++count;
    }
  }
  return count;
}

const char* dspld_codec_type_to_string(int codec_type) {
  const auto* row = std::ranges::find(dspCodecsMap, codec_type, &CodecRow::type);
  return row != std::end(dspCodecsMap) ? row->name : "(unknown codec type)";
}

const char* dspld_encap_to_string(int encapsulation) {
  const auto* row = std::ranges::find(dspEncapMap, encapsulation, &EncapsulationRow::code);
  return row != std::end(dspEncapMap) ? row->name : "(unknown encap)";
}

}  // namespace orv
