// The DSP image that a telephone leaves the factory with: a chain of two images.
#include "host/dsp/factory_image.h"

#include <span>
#include <string_view>

#include "base/bytes.h"
#include "host/dsp/program_code.h"

namespace host {
namespace {

constexpr std::size_t kRoom = 8192;

/// A 32-bit field of a section has its less significant word first.
void write_long(base::ByteWriter& out, std::uint32_t value) {
  out.be16(value & 0xFFFFU).be16(value >> 16U);
}

void write_core(base::ByteWriter& out, std::span<const dsp::CodeSection> sections) {
  std::uint16_t checksum = 0;
  for (const dsp::CodeSection& section : sections) {
    write_long(out, section.bytes.size() / 2);
    write_long(out, section.address / 2);
    out.be16(0).bytes(section.bytes);
    for (base::ByteReader in(section.bytes); in.remaining() != 0;) checksum ^= in.be16();
  }
  write_long(out, 0);
  out.be16(checksum);
}

struct Image {
  std::uint32_t id;
  std::string_view text;
  std::span<const std::uint16_t> capabilities;
  std::span<const dsp::CodeSection> sections;
  bool last;
};

/// The header, an overlay table that holds the core alone, the page, the text and the core.
void write_image(base::ByteWriter& out, const Image& image) {
  const std::size_t start = out.size();
  const auto offset = [&] { return static_cast<std::uint32_t>(out.size() - start); };
  base::ByteWriter header(out.reserve(32));
  header.be16(0x0430).be16(0).be32(image.id).be32(1).be32(offset());
  base::ByteWriter core_header(out.reserve(16));

  header.be32(image.capabilities.empty() ? 0 : offset()).be32(0);
  for (const std::uint16_t word : image.capabilities) out.be16(word);
  header.be32(offset());
  out.text(image.text, (image.text.size() + 4) / 4 * 4);

  const std::uint32_t core = offset();
  write_core(out, image.sections);
  core_header.be32(0).be32(0).be32(core).be32(offset() - core);
  header.be32(image.last ? 0 : offset());
}

}  // namespace

std::vector<std::uint8_t> factory_dsp_image() {
  const std::vector<dsp::CodeSection> code = dsp::program_code();
  const std::span sections(code);
  std::vector<std::uint8_t> bytes(kRoom);
  base::ByteWriter out(bytes);
  write_image(out, {1, "ORV7700 voice program\nvoice.out\nfactory build", dsp::kCapabilities,
                    sections.first(sections.size() - 1), false});
  write_image(out,
              {2, "ORV7700 voice tables\ntables.out\nfactory build", {}, sections.last(1), true});
  bytes.resize(out.size());
  return bytes;
}

}  // namespace host
