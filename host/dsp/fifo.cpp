// The DSP's end of the FIFOs in its memory.
#include "host/dsp/fifo.h"

namespace host::dsp {
namespace {

constexpr std::size_t kIn = 4;
constexpr std::size_t kOut = 8;

}  // namespace

std::size_t Fifo::index(std::size_t offset) const {
  return 2U * base::ByteReader(indexes_).seek(offset).be16();
}

void Fifo::set_index(std::size_t offset, std::size_t bytes) {
  base::ByteWriter(indexes_.subspan(offset)).be16(bytes % data_.size() / 2);
}

bool Fifo::is_sound() const {
  return index(kIn) < data_.size() && index(kOut) < data_.size();
}

std::size_t Fifo::waiting() const {
  return (index(kIn) + data_.size() - index(kOut)) % data_.size();
}

bool Fifo::put(base::Bytes record) {
  const std::size_t padded = (record.size() + 3) / 4 * 4;
  if (!is_sound() || waiting() + padded >= data_.size()) return false;
  const std::size_t in = index(kIn);
  for (std::size_t i = 0; i < padded; ++i) {
    data_[(in + i) % data_.size()] = i < record.size() ? record[i] : 0;
  }
  set_index(kIn, in + padded);
  return true;
}

std::vector<std::uint8_t> Fifo::take() {
  if (!is_sound()) return {};
  std::vector<std::uint8_t> bytes(waiting());
  std::size_t out = index(kOut);
  for (std::uint8_t& byte : bytes) byte = data_[out++ % data_.size()];
  set_index(kOut, out);
  return bytes;
}

void Fifo::make_stale() {
  constexpr std::uint16_t kStale = 0xA5A5;
  base::ByteWriter(indexes_.subspan(kIn)).be16(kStale);
  base::ByteWriter(indexes_.subspan(kOut)).be16(kStale);
}

bool Fifo::is_clear() const {
  return index(kIn) == 0 && index(kOut) == 0;
}

Fifos lay_out_fifos(base::MutableBytes memory, std::uint32_t address) {
  constexpr std::uint16_t kControl = 0x0002;
  constexpr std::uint16_t kVoice = 0x8000;
  // In words, and from the start of the description.
  constexpr std::uint16_t kDescriptionSize = 7 + 4 * 6;
  constexpr std::uint32_t kIndexArea = 0x20;
  constexpr std::uint32_t kFirstData = 0x40;
  constexpr std::uint16_t kFifoSize = 512;

  const base::MutableBytes area = memory.subspan(address);
  base::ByteWriter out(area);
  out.be16(kDescriptionSize).be16(0x0100).be16(2).be16(2).be32(kIndexArea).be16(2);
  std::uint32_t number = 0;
  const auto next = [&](std::uint16_t fifo_class) {
    const std::uint32_t start = kFirstData + number * kFifoSize;
    out.be16(0).be16(fifo_class).be32(start).be16(kFifoSize).be16(0);
    return Fifo(area.subspan(2 * start, 2 * kFifoSize),
                area.subspan(2 * kIndexArea + 8 * number++, kOut + 2));
  };
  return {next(kControl), next(kVoice), next(kControl), next(kVoice)};
}

}  // namespace host::dsp
