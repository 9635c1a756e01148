// How the DSP's program lies in its memory, and how the DSP knows that all of it is there.
#include "host/dsp/program_code.h"

#include <boost/crc.hpp>
#include <string_view>

namespace host::dsp {
namespace {

constexpr std::uint32_t kEntry = 0x1400;
constexpr std::string_view kSignature = "ORVDSP";

struct Extent {
  std::uint32_t address;
  std::uint32_t size;
};

/// One in program memory, one above it, and one behind the high window.
constexpr Extent kExtents[] = {{0x1502, 0x300}, {0x8000, 0x602}, {0x20000, 0x200}};

std::uint32_t crc32(base::Bytes bytes) {
  boost::crc_32_type crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

/// Bytes that differ from their neighbours, so that a misplaced copy fails the check.
std::vector<std::uint8_t> filler(const Extent& extent) {
  std::vector<std::uint8_t> bytes(extent.size);
  for (std::uint32_t address = extent.address; std::uint8_t & byte : bytes) {
    byte = static_cast<std::uint8_t>(address++ * 2654435761U >> 24U);
  }
  return bytes;
}

}  // namespace

std::vector<CodeSection> program_code() {
  std::array<std::uint8_t, 64> buffer{};
  base::ByteWriter list(buffer);
  list.text(kSignature).be16(std::size(kExtents));
  std::vector<CodeSection> sections{{kEntry, {}}};
  for (const Extent& extent : kExtents) {
    sections.push_back({extent.address, filler(extent)});
    list.be32(extent.address).be32(extent.size).be32(crc32(sections.back().bytes));
  }
  list.be32(crc32(list.written()));
  sections.front().bytes.assign(list.written().begin(), list.written().end());
  return sections;
}

bool holds_intact_program(base::Bytes memory, std::uint32_t entry) {
  const base::Bytes from_entry = base::ByteReader(memory).seek(entry).rest();
  base::ByteReader list(from_entry);
  if (list.text(kSignature.size()) != kSignature) return false;
  for (unsigned left = list.be16(); left > 0; --left) {
    base::ByteReader section = base::ByteReader(memory).seek(list.be32());
    const base::Bytes bytes = section.bytes(list.be32());
    if (!section.ok() || crc32(bytes) != list.be32()) return false;
  }
  const std::uint32_t list_crc = crc32(from_entry.first(list.position()));
  return list.be32() == list_crc && list.ok();
}

}  // namespace host::dsp
