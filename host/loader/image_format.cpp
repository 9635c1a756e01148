// The upgrade image: a text prefix, a header of nine words, and the code.
#include "host/loader/image_format.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "base/text.h"
#include "host/loader/flash_layout.h"

namespace host {
namespace {

constexpr std::string_view kVendor = "VELMORA";
constexpr std::size_t kVersionLength = 4;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kHeaderOffset = 25;
constexpr std::size_t kCodeOffset = kHeaderOffset + ImageHeader::kSize;
constexpr std::uint32_t kMagic = 0xFF54'4E49;

/// The offset word of a boot image counts from this far into the header.
constexpr std::uint32_t kBootOffsetBase = 32;
constexpr std::size_t kLargestOverhead = 512;

/// The telephone wants to see eight tenths of the code's TFTP blocks, and eight blocks at least.
std::size_t shortest_download(const ImageHeader& header) {
  constexpr std::size_t kBlock = 512;
  return 8 * std::max<std::size_t>(header.code_length / kBlock / 10, 1) * kBlock + 1;
}

std::uint32_t header_sum(const ImageHeader& header) {
  return header.code_length + header.offset + header.destination + header.entry;
}

std::uint32_t code_sum(base::Bytes code) {
  return std::accumulate(code.begin(), code.end(), std::uint32_t{0});
}

std::uint32_t offset_for(ImageKind kind) {
  if (kind == ImageKind::dsp) return 0;
  return ImageHeader::kSize - (kind == ImageKind::boot ? kBootOffsetBase : 0);
}

std::size_t longest_file(ImageKind kind) {
  if (kind == ImageKind::boot) return kBank1Section.offset;
  return kind == ImageKind::dsp ? kDspSection.size : kBank1Section.size;
}

bool claims(const ImageHeader& header, ImageKind kind) {
  return (header.options & static_cast<std::uint32_t>(kind)) != 0;
}

std::optional<ImageKind> claimed_kind(const ImageHeader& header) {
  for (const ImageKind kind : {ImageKind::application, ImageKind::dsp, ImageKind::boot}) {
    if (claims(header, kind)) return kind;
  }
  return std::nullopt;
}

std::uint64_t programming_start(const ImageHeader& header, ImageKind kind) {
  return std::uint64_t{header.offset} + kHeaderOffset +
         (kind == ImageKind::boot ? kBootOffsetBase : 0);
}

std::string_view first_fault(base::Bytes file, const ImageHeader& header,
                             std::optional<ImageKind> kind) {
  if (!base::as_text(file).starts_with(kVendor)) return "wrong vendor tag";
  if (file.size() < shortest_download(header)) return "not enough image size";
  if (header.code_length < file.size() - kLargestOverhead) {
    return "wrong image length: the file is much longer than its code";
  }
  if (!kind || !claims(header, *kind)) return "image type mismatch";
  if (header.header_sum != header_sum(header)) return "bad header checksum";
  const auto start = std::max<std::uint64_t>(kCodeOffset, programming_start(header, *kind));
  if (start + header.code_length > file.size()) return "file too short for its code length";
  if (header.code_sum != code_sum(file.subspan(kCodeOffset, header.code_length))) {
    return "bad code checksum";
  }
  if (file.size() > longest_file(*kind)) return "too big for its flash section";
  return {};
}

}  // namespace

ImageHeader ImageHeader::read(base::ByteReader& reader) {
  return {reader.be32(), reader.be32(), reader.be32(), reader.be32(), reader.be32(),
          reader.be32(), reader.be32(), reader.be32(), reader.be32()};
}

std::vector<std::uint8_t> pack_image(ImageKind kind, const ImageLabel& label, base::Bytes code) {
  if (label.version.size() != kVersionLength ||
      !std::ranges::all_of(label.version, base::is_digit)) {
    throw std::runtime_error("the version must be four digits, such as 0105");
  }
  if (label.date.size() != kDateLength) {
    throw std::runtime_error("the date must be ten characters, such as 2008-03-14");
  }
  const std::size_t padding = kind == ImageKind::dsp ? ImageHeader::kSize : 0;
  const ImageHeader header{.code_length = static_cast<std::uint32_t>(code.size() + padding),
                           .offset = offset_for(kind)};

  std::vector<std::uint8_t> file(kCodeOffset + header.code_length);
  base::ByteWriter writer(file);
  writer.text(kVendor).text(" ").text(label.version).text(" ").text(label.date).text("\r\n");
  writer.be32(kMagic).be32(header.code_length).be32(header.offset);
  writer.be32(header.destination).be32(header.entry).be32(header_sum(header));
  writer.be32(code_sum(code)).be32(header.next_header).be32(static_cast<std::uint32_t>(kind));
  writer.bytes(code).fill(padding);
  return file;
}

ImageReport inspect_image(base::Bytes file, std::optional<ImageKind> expected) {
  ImageReport report;
  base::ByteReader reader(file);
  report.label.version = reader.seek(kVendor.size() + 1).text(kVersionLength);
  report.label.date = reader.skip(1).text(kDateLength);
  const ImageHeader header = ImageHeader::read(reader.seek(kHeaderOffset));
  if (reader.ok()) report.header = header;
  report.kind = claimed_kind(header);

  const std::optional<ImageKind> kind = expected ? expected : report.kind;
  report.fault = first_fault(file, header, kind);
  if (report.fault.empty()) {
    report.programmed = file.subspan(programming_start(header, *kind), header.code_length);
  }
  return report;
}

}  // namespace host
