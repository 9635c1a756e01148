// Turns the chain of images in the DSP's flash section into descriptors.
#include "pform/application/dsp/loader/converter.h"

#include <algorithm>
#include <optional>

#include "pform/application/dsp/loader/host_port.h"
#include "pform/application/dsp/loader/sections.h"
#include "pform/vxworks/mxp/src/debug_shell.h"

namespace orv {
namespace {

constexpr std::uint32_t kFlashHeaderMagic = 0xFF544E49;
constexpr std::uint32_t kOptionCompressed = 0x01;
constexpr std::uint32_t kOptionTypeMask = 0xFE;
constexpr std::uint32_t kOptionTypeDsp = 0x04;

constexpr std::uint16_t kImageMagic = 0x0430;
constexpr std::size_t kOverlayHeaderSize = 16;
constexpr int kMaxImages = 0xFFFF;

/// A place in the converted bytes. Offsets add up without wrapping, so a chain only ever leads
/// forwards, and one that was meant to loop leaves the bytes instead.
using Position = std::uint64_t;

/// A reader that has failed when `position` is outside the bytes.
base::ByteReader reader_at(base::Bytes code, Position position) {
  return base::ByteReader(code).seek(std::min<Position>(position, code.size() + 1));
}

// Readers that advance their cursor. Every field of the headers and pages is big-endian.
std::uint16_t dspld_read_micro16(base::ByteReader& in) {
  return in.be16();
}
std::uint32_t dspld_read_micro32(base::ByteReader& in) {
  return in.be32();
}
/// The same, for the optional header in front of the images.
std::uint32_t dspld_read_micro32_endian(base::ByteReader& in) {
  return in.be32();
}

struct dspld_image_header {
  Position position;
  std::uint32_t id;
  std::uint32_t overlay_count;
  // Offsets from the header; 0 means none.
  std::uint32_t overlay_table;
  std::uint32_t capability_page;
  std::uint32_t micro_capability_page;
  std::uint32_t text;
  std::uint32_t next;
};

/// Where the first image header stands, or nothing for an image that cannot be used.
std::optional<Position> dspld_read_flash_header(base::Bytes code) {
  base::ByteReader in(code);
  const std::uint32_t magic = dspld_read_micro32_endian(in);
  const std::uint32_t offset = dspld_read_micro32_endian(in.seek(8));
  const std::uint32_t options = dspld_read_micro32_endian(in.seek(32));
  if (!in.ok() || magic != kFlashHeaderMagic) return 0;
  if ((options & kOptionCompressed) != 0) {
    XdbgPrintf("Error: DSP Image is compressed\n");
    return std::nullopt;
  }
  if ((options & kOptionTypeMask) != kOptionTypeDsp) {
    XdbgPrintf("Warning: DSP Image is not marked as a DSP image\n");
  }
  return offset;
}

/// `number` counts from 1.
void report_bad_header(int number, Position position) {
  const auto address = static_cast<unsigned long>(position & 0xFFFFFFFFU);
  if (number == 1) {
    XdbgPrintf("Error: DSP Image header does not appear correct addr=%8.8lX\n", address);
  } else {
    XdbgPrintf("Error: DSP Image header #%d does not appear correct addr=%8.8lX\n", number,
               address);
  }
}

std::optional<dspld_image_header> dspld_read_header(base::Bytes code, Position position) {
  base::ByteReader in = reader_at(code, position);
  const std::uint16_t magic = dspld_read_micro16(in);
  in.skip(2);
  dspld_image_header header{position};
  for (std::uint32_t* field :
       {&header.id, &header.overlay_count, &header.overlay_table, &header.capability_page,
        &header.micro_capability_page, &header.text, &header.next}) {
    *field = dspld_read_micro32(in);
  }
  if (!in.ok() || magic != kImageMagic) return std::nullopt;
  return header;
}

/// The header that `header` leads to. For the last, that is the same one again.
std::optional<dspld_image_header> dspld_next_header(base::Bytes code,
                                                    const dspld_image_header& header) {
  return dspld_read_header(code, header.position + header.next);
}

/// One row of an image's overlay table. Its offset is from the image header.
struct dspld_overlay_header {
  std::uint32_t id;
  std::uint32_t format;
  std::uint32_t offset;
  std::uint32_t size;
};

std::optional<dspld_overlay_desc> dspld_read_overlay_header(base::Bytes code,
                                                            const dspld_image_header& header,
                                                            std::uint32_t index) {
  base::ByteReader in = reader_at(
      code, header.position + header.overlay_table + Position{index} * kOverlayHeaderSize);
  dspld_overlay_header row{};
  for (std::uint32_t* field : {&row.id, &row.format, &row.offset, &row.size}) {
    *field = dspld_read_micro32(in);
  }
  const Position position = header.position + row.offset;
  base::ByteReader block = reader_at(code, position);
  const base::Bytes data = block.bytes(row.size);
  if (!in.ok() || !block.ok()) return std::nullopt;
  return dspld_overlay_desc{row.id, row.format, static_cast<std::uint32_t>(position), data};
}

bool can_be_downloaded(const dspld_overlay_desc& core) {
  if (core.data.empty() || (core.format & DSPLD_RAW) != 0) return true;
  base::ByteReader in(core.data);
  while (const std::optional<DspSection> section = dspi_next_section(in, core.format)) {
    if (section->address + section->download.size() > kDspAddressSpace) return false;
  }
  return in.ok();
}

/// Takes the core from the overlay table, and stores as many other blocks as the image has room
/// for. Returns how many others there are, or nothing when the table is unusable.
std::optional<std::size_t> read_overlays(base::Bytes code, const dspld_image_header& header,
                                         dspld_image_desc& image) {
  std::size_t count = 0;
  for (std::uint32_t index = 0; index < header.overlay_count; ++index) {
    const auto block = dspld_read_overlay_header(code, header, index);
    if (!block) return std::nullopt;
    if (block->id == 0) {
      image.core = *block;
    } else if (count++ < image.overlays.items().size()) {
      image.overlays.items()[count - 1] = *block;
    }
  }
  if (!can_be_downloaded(image.core)) return std::nullopt;
  return count;
}

/// Copies the capability fields into the descriptor.
void dspld_fillout_micro_header(dspld_image_desc& image, const dspld_capability_page& page) {
  image.capabilities = page;
}

/// False when a page or the text lies outside the bytes. A missing page reads as zeros.
bool read_pages(base::Bytes code, const dspld_image_header& header, dspld_image_desc& image) {
  base::ByteReader page = reader_at(code, header.position + header.capability_page);
  base::ByteReader micro_page = reader_at(code, header.position + header.micro_capability_page);
  base::ByteReader text = reader_at(code, header.position + header.text);
  dspld_fillout_micro_header(
      image, header.capability_page != 0 ? dspld_capability_page::read(page) : dspld_null_ipage);
  image.micro_capabilities =
      header.micro_capability_page != 0 ? micro_page.rest() : base::Bytes(dspld_micro_null_ipage);
  if (header.text != 0) {
    image.text = text.text(text.remaining());
    // The closing NUL must be inside too.
    text.seek(header.position + header.text).skip(image.text.size() + 1);
  }
  return page.ok() && micro_page.ok() && text.ok();
}

bool dspld_convert_image_headers(base::Bytes code, const dspld_image_header& header, int number,
                                 dspld_image_desc& image) {
  image.id = header.id;
  const std::optional<std::size_t> overlays = read_overlays(code, header, image);
  if (!overlays || !read_pages(code, header, image)) {
    report_bad_header(number, header.position);
    return false;
  }
  const std::size_t codecs = dspld_process_codecs(image.capabilities, {});
  if (!image.codecs.allocate(codecs)) {
    XdbgPrintf("Error: Can't allocate space for %d codec descriptiors for image 0x%8.8X\n",
               static_cast<int>(codecs), image.id);
    return false;
  }
  if (!image.overlays.allocate(*overlays)) {
    XdbgPrintf("Error: Can't allocate space for %d overlay descriptiors for image 0x%8.8X\n",
               static_cast<int>(*overlays), image.id);
    return false;
  }
  dspld_process_codecs(image.capabilities, image.codecs.items());
  read_overlays(code, header, image);
  return true;
}

/// Calls `visit(header, number)` along the chain until it returns false. Returns the number of
/// images, or 0 when the walk did not reach the end.
int walk_chain(base::Bytes code, Position first, const auto& visit) {
  std::optional<dspld_image_header> header = dspld_read_header(code, first);
  Position position = first;
  for (int number = 1;; ++number) {
    if (!header || number > kMaxImages) {
      report_bad_header(number, position);
      return 0;
    }
    if (!visit(*header, number)) return 0;
    if (header->next == 0) return number;
    position = header->position + header->next;
    header = dspld_next_header(code, *header);
  }
}

}  // namespace

int dspld_convert_images(dspld_images& list, base::Bytes code) {
  list = {};
  if (code.empty()) {
    XdbgPrintf("Error: no DSP Image present\n");
    return 0;
  }
  const std::optional<Position> first = dspld_read_flash_header(code);
  if (!first) return 0;
  const int count = walk_chain(code, *first, [](const dspld_image_header&, int) { return true; });
  if (count == 0) return 0;

  dspld_images images;
  if (!images.allocate(count)) {
    XdbgPrintf("Error: Can't allocate space for %d DSP images\n", count);
    return 0;
  }
  const auto convert = [&](const dspld_image_header& header, int number) {
    return dspld_convert_image_headers(code, header, number, images.items()[number - 1]);
  };
  if (walk_chain(code, *first, convert) == 0) return 0;
  list = std::move(images);
  return 1;
}

}  // namespace orv
