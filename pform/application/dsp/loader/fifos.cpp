// The message FIFOs in DSP memory, and the host's copy of their description.
#include "pform/application/dsp/loader/fifos.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr std::size_t kMaxFifos = 16;
constexpr std::uint16_t kMaxFifosToHost = 6;
constexpr std::uint16_t kMaxHpiWords = 64;
constexpr std::size_t kHeaderBytes = 14;
constexpr std::size_t kFifoRecordBytes = 12;

constexpr std::uint16_t kClassHighPriority = 0x0001;
constexpr std::uint16_t kClassNormal = 0x0006;
constexpr std::uint16_t kClassVoice = 0x8000;

constexpr int kWriteAttempts = 102;
constexpr std::uint32_t kPassesBetweenAttempts = 1000;

/// A ring of 16-bit words. Equal indexes mean that it is empty.
struct hpi_fifo_desc {
  std::uint16_t type;
  std::uint16_t fifo_class;
  std::uint32_t start;
  std::uint16_t size;
  std::uint16_t options;
  dsp_address data;
  std::uint16_t in;
  std::uint16_t out;
  dsp_address in_address;
  dsp_address out_address;
};

struct HpiDescription {
  std::uint16_t size;
  std::uint16_t version;
  std::uint16_t fifos_to_host;
  std::uint16_t fifos_to_dsp;
  std::uint32_t index_offset;
  std::uint16_t flags;
  std::array<hpi_fifo_desc, kMaxFifos> fifos;

  std::span<hpi_fifo_desc> all() {
    return std::span(fifos).first(std::size_t{fifos_to_host} + fifos_to_dsp);
  }
};

/// Indexes into the records of `hpi_desc`, the host-to-DSP ones after the DSP-to-host ones; -1
/// where the DSP has none of the class.
struct FifoChoice {
  int high = -1;
  int normal = -1;
  int vfd = -1;
};

HpiDescription hpi_desc;
int dsp2host_fifo_high = -1;
int dsp2host_fifo_normal = -1;
int dsp2host_fifo_vfd = -1;
int host2dsp_fifo_high = -1;
int host2dsp_fifo_normal = -1;
int host2dsp_fifo_vfd = -1;

hpi_fifo_desc* fifo_at(int index) {
  return index >= 0 ? &hpi_desc.all()[static_cast<std::size_t>(index)] : nullptr;
}

bool within_reach(std::uint64_t word_address, std::uint64_t words) {
  return 2 * (word_address + words) <= kDspAddressSpace;
}

bool is_valid(const HpiDescription& hpi) {
  constexpr std::uint16_t kVersionWithModes = 0x0100;
  constexpr std::uint16_t kUnknownFlags = 0xFE00;
  const unsigned mode = hpi.flags & 0xFFU;
  const bool mode_known = hpi.version == kVersionWithModes ? mode == 1 || mode == 2 || mode == 4
                                                           : hpi.version <= 1 && mode == 2;
  return mode_known && hpi.size <= kMaxHpiWords && (hpi.flags & kUnknownFlags) == 0 &&
         hpi.fifos_to_host <= kMaxFifosToHost &&
         std::size_t{hpi.fifos_to_host} + hpi.fifos_to_dsp <= kMaxFifos;
}

std::optional<HpiDescription> read_description(std::uint32_t hpi_sa_word) {
  alignas(2) std::array<std::uint8_t, kHeaderBytes + kMaxFifos * kFifoRecordBytes> bytes{};
  if (!within_reach(hpi_sa_word, bytes.size() / 2)) return std::nullopt;
  const dsp_address hpi_sa_byte = 2 * hpi_sa_word;
  dimhw_copy_dsp2mic(bytes, hpi_sa_byte, WORD_MODE);

  base::ByteReader in(bytes);
  HpiDescription hpi{in.be16(), in.be16(), in.be16(), in.be16(), in.be32(), in.be16(), {}};
  const std::uint64_t index_area = std::uint64_t{hpi_sa_word} + hpi.index_offset;
  if (!is_valid(hpi) || !within_reach(index_area, 4 * hpi.all().size() + 2)) return std::nullopt;

  auto indexes = static_cast<dsp_address>(2 * index_area);
  for (hpi_fifo_desc& fifo : hpi.all()) {
    fifo = {in.be16(), in.be16(), in.be32(), in.be16(), in.be16()};
    if (!within_reach(std::uint64_t{hpi_sa_word} + fifo.start, fifo.size)) return std::nullopt;
    fifo.data = hpi_sa_byte + 2 * fifo.start;
    fifo.in_address = indexes + 4;
    fifo.out_address = indexes + 8;
    indexes += 8;
  }
  return hpi;
}

/// The last of each class; `first` is the index of the first of `fifos`.
FifoChoice choose(std::span<const hpi_fifo_desc> fifos, int first) {
  FifoChoice choice;
  for (int index = first; const hpi_fifo_desc& fifo : fifos) {
    if ((fifo.fifo_class & kClassHighPriority) != 0) {
      choice.high = index;
    } else if ((fifo.fifo_class & kClassNormal) != 0) {
      choice.normal = index;
    } else if (fifo.fifo_class == kClassVoice) {
      choice.vfd = index;
    }
    ++index;
  }
  return choice;
}

/// False when the FIFO is missing, or the DSP has left an index outside it.
bool fetch_indexes(hpi_fifo_desc* fifo) {
  if (fifo == nullptr) return false;
  fifo->out = dsp_read_word(fifo->out_address);
  fifo->in = dsp_read_word(fifo->in_address);
  return fifo->in < fifo->size && fifo->out < fifo->size;
}

/// How many of `bytes`, from `position` on, lie before the end of the ring.
std::size_t before_wrap(const hpi_fifo_desc& fifo, std::size_t position, std::size_t bytes) {
  return std::min(bytes, 2 * (fifo.size - position));
}

// Reading and writing hold off other tasks. The recovery could otherwise suspend a task between
// two accesses, and that task would later store an index of the old DSP into the new one.

int write_fifo(hpi_fifo_desc* fifo, base::Bytes record) {
  const port::PreemptionLock lock;
  const std::size_t words = (record.size() + 1) / 2;
  if (!fetch_indexes(fifo) || fifo->in != fifo->out || words >= fifo->size) return 0;
  const std::size_t first = before_wrap(*fifo, fifo->in, record.size());
  dimhw_copy_mic2dsp(fifo->data + 2U * fifo->in, record.first(first), BYTE_MODE);
  dimhw_copy_mic2dsp(fifo->data, record.subspan(first), BYTE_MODE);
  fifo->in = static_cast<std::uint16_t>((fifo->in + words) % fifo->size);
  dsp_write_word(fifo->in_address, fifo->in);
  return 1;
}

/// The length of the whole records that `bytes` begins with; all of it when there is none, so that
/// a damaged record cannot block the FIFO.
std::size_t whole_records(base::Bytes bytes) {
  std::size_t whole = 0;
  for (;;) {
    const std::size_t length = dsp_padded_length(base::ByteReader(bytes).seek(whole).be16());
    if (length == 0 || length > bytes.size() - whole) return whole != 0 ? whole : bytes.size();
    whole += length;
  }
}

std::size_t read_fifo(hpi_fifo_desc* fifo, base::MutableBytes buffer) {
  const port::PreemptionLock lock;
  if (!fetch_indexes(fifo) || fifo->in == fifo->out) return 0;
  const std::size_t pending = 2U * ((fifo->in + fifo->size - fifo->out) % fifo->size);
  const base::MutableBytes copy = buffer.first(std::min(pending, buffer.size() & ~std::size_t{1}));
  const std::size_t first = before_wrap(*fifo, fifo->out, copy.size());
  dimhw_copy_dsp2mic(copy.first(first), fifo->data + 2U * fifo->out, BYTE_MODE);
  dimhw_copy_dsp2mic(copy.subspan(first), fifo->data, BYTE_MODE);
  const std::size_t taken = copy.size() == pending ? pending : whole_records(copy);
  fifo->out = static_cast<std::uint16_t>((fifo->out + taken / 2) % fifo->size);
  dsp_write_word(fifo->out_address, fifo->out);
  return taken;
}

void print_hpi_desc() {
  for (int index = 0; const hpi_fifo_desc& fifo : hpi_desc.all()) {
    port::printf("DSP: HPI FIFO Info[%d]: type=0x%04x, class=0x%04x, SA=0x%08x(0x%08x)", index++,
                 fifo.type, fifo.fifo_class, fifo.start, fifo.data);
    port::printf(", size=%d, options=0x%04x, in=%d, out=%d, in_addr=0x%08x, out_addr=0x%08x\n",
                 fifo.size, fifo.options, fifo.in, fifo.out, fifo.in_address, fifo.out_address);
  }
}

}  // namespace

int dsp_hpi_mgr_init(std::uint32_t word_address) {
  const std::optional<HpiDescription> description = read_description(word_address);
  hpi_desc = description.value_or(HpiDescription{});
  const FifoChoice to_host = choose(hpi_desc.all().first(hpi_desc.fifos_to_host), 0);
  const FifoChoice to_dsp =
      choose(hpi_desc.all().last(hpi_desc.fifos_to_dsp), hpi_desc.fifos_to_host);
  dsp2host_fifo_high = to_host.high;
  dsp2host_fifo_normal = to_host.normal;
  dsp2host_fifo_vfd = to_host.vfd;
  host2dsp_fifo_high = to_dsp.high;
  host2dsp_fifo_normal = to_dsp.normal;
  host2dsp_fifo_vfd = to_dsp.vfd;
  return description ? 1 : 0;
}

void dsp_hpi_clear_fifos() {
  for (hpi_fifo_desc& fifo : hpi_desc.all()) {
    fifo.in = fifo.out = 0;
    dsp_write_word(fifo.in_address, 0);
    dsp_write_word(fifo.out_address, 0);
  }
}

int dsp_write_sig_to_fifo(base::Bytes message) {
  return write_fifo(fifo_at(host2dsp_fifo_normal), message);
}

int dsp_write_rtp_to_fifo(base::Bytes record) {
  return write_fifo(fifo_at(host2dsp_fifo_vfd), record);
}

bool dsp_write_with_retries(int (*write)(base::Bytes), base::Bytes record) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    port::spin(kPassesBetweenAttempts);
    if (write(record) != 0) return true;
  }
  return false;
}

std::size_t dsp_read_sig_from_fifo(base::MutableBytes buffer) {
  return read_fifo(fifo_at(dsp2host_fifo_normal), buffer);
}

std::size_t dsp_read_rtp_from_fifo(base::MutableBytes buffer) {
  return read_fifo(fifo_at(dsp2host_fifo_vfd), buffer);
}

SHELL_ROUTINE(print_hpi_desc);

}  // namespace orv
