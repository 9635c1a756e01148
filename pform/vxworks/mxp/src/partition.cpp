// A partition is its control block, then each buffer behind an 8-byte header, then an end guard.
#include "pform/vxworks/mxp/src/partition.h"

#include <algorithm>
#include <memory>

#include "pform/vxworks/mxp/src/blocks.h"

namespace orv {
namespace {

constexpr std::uint32_t kAlignment = 8;
constexpr std::uint32_t kHeaderSize = 8;
constexpr std::uint32_t kControlBlockSize = 56;
constexpr std::uint32_t kNoBuffer = 0xFFFFFFFF;

// A guard's low byte counts how often its buffer was taken.
constexpr std::uint32_t kFreeGuard = 0x10229200;
constexpr std::uint32_t kTakenBit = 0x100;
constexpr std::uint32_t kTakenGuard = kFreeGuard | kTakenBit;
constexpr std::uint32_t kLowByte = 0xFF;
constexpr std::uint32_t kSequenceMask = 0x7F;

}  // namespace

struct mxp_part {
  [[nodiscard]] std::uint32_t stride() const { return kHeaderSize + buffer_size; }

  // Buffer `buffers`, one past the last, is just the end guard.
  [[nodiscard]] base::MutableBytes header(std::uint32_t index) const {
    return {memory + std::size_t{index} * stride(), kHeaderSize};
  }
  [[nodiscard]] base::MutableBytes data(std::uint32_t index) const {
    return {header(index).data() + kHeaderSize, buffer_size};
  }

  [[nodiscard]] std::uint32_t guard(std::uint32_t index) const {
    return base::ByteReader(header(index)).be32();
  }
  void set_guard(std::uint32_t index, std::uint32_t value) const {
    base::ByteWriter(header(index)).be32(value);
  }

  // A free buffer's first word is the number of the next free one.
  void push_free(std::uint32_t index) {
    const port::InterruptLock lock;
    base::ByteWriter(data(index)).be32(first_free);
    first_free = index;
    ++free_count;
  }
  std::uint32_t pop_free() {
    const port::InterruptLock lock;
    const std::uint32_t index = first_free;
    if (index >= buffers) return kNoBuffer;
    first_free = base::ByteReader(data(index)).be32();
    --free_count;
    return index;
  }

  mxp_part* next;
  mxp_name name;
  mxp_tcb* owner;
  std::uint8_t* memory;
  std::uint32_t buffers;
  std::uint32_t buffer_size;
  std::uint32_t free_count = 0;
  std::uint32_t first_free = kNoBuffer;
};
static_assert(sizeof(mxp_part) <= kControlBlockSize);

namespace {

constexpr std::uint64_t round_up(std::uint64_t size) {
  return (size + kAlignment - 1) / kAlignment * kAlignment;
}

// Carves aligned memory off the front of a segment, for good. Empty when it does not fit.
base::MutableBytes mx_kAlloc(std::uint64_t size, base::MutableBytes& uncarved) {
  const port::InterruptLock lock;
  const auto address = reinterpret_cast<std::uintptr_t>(uncarved.data());
  const auto padding = static_cast<std::size_t>(round_up(address) - address);
  if (padding + round_up(size) > uncarved.size()) return {};
  const auto carved = uncarved.subspan(padding, static_cast<std::size_t>(round_up(size)));
  uncarved = uncarved.subspan(padding + carved.size());
  return carved;
}

template <class Predicate>
mxp_part* find_partition(const mxp_seg& segment, Predicate wanted) {
  mxp_part* partition = segment.partitions;
  while (partition != nullptr && !wanted(*partition)) partition = partition->next;
  return partition;
}

void check_guards(const mxp_part& partition, std::uint32_t index) {
  if ((partition.guard(index + 1) & ~(kTakenBit | kLowByte)) != kFreeGuard) {
    XfatalError(MXP_GUARD_DAMAGED);
  }
  const std::uint32_t own = partition.guard(index) & ~kLowByte;
  if (own != kTakenGuard) XfatalError(own == kFreeGuard ? MXP_FREED_TWICE : MXP_GUARD_DAMAGED);
}

}  // namespace

int XsegCreate(std::string_view name, base::MutableBytes region, mxp_seg** segment) {
  if (mvxEnv.segments.find(name) != nullptr) return MXP_DUPLICATE_SEGMENT;
  mxp_seg* const block = mvxEnv.segments.take();
  if (block == nullptr) return MXP_NO_SEGMENT_BLOCK;
  *block = {name, region};
  *segment = block;
  return MXP_OK;
}

int XsegIdentify(std::string_view name, mxp_seg** segment) {
  *segment = mvxEnv.segments.find(name);
  return *segment != nullptr ? MXP_OK : MXP_NAME_NOT_FOUND;
}

int XseggetName(const mxp_seg* segment, mxp_name* name) {
  if (name == nullptr) return MXP_NULL_OUTPUT;
  if (SEG_INVALID(segment)) return MXP_INVALID_SEGMENT;
  *name = segment->name;
  return MXP_OK;
}

int XpCreate(std::string_view name, std::uint32_t buffers, std::uint32_t buffer_size,
             mxp_seg* segment, bool owned, mxp_tcb* owner, mxp_part** partition) {
  if (SEG_INVALID(segment)) return MXP_INVALID_SEGMENT;
  const std::uint64_t size = round_up(std::max(buffer_size, kAlignment));
  const base::MutableBytes memory = mx_kAlloc(
      kControlBlockSize + (kHeaderSize + size) * buffers + kHeaderSize, segment->uncarved);
  if (memory.empty()) return MXP_NO_MEMORY;
  if (owner == nullptr) owner = mvxTaskVx2Mxp(port::taskIdSelf());

  auto* const created = new (memory.data()) mxp_part{
      .name = name,
      .owner = owned ? owner : nullptr,
      .memory = memory.subspan(kControlBlockSize).data(),
      .buffers = buffers,
      .buffer_size = static_cast<std::uint32_t>(size),
  };
  created->set_guard(buffers, kFreeGuard);
  for (std::uint32_t index = buffers; index-- > 0;) {
    created->set_guard(index, kFreeGuard);
    created->push_free(index);
  }

  const port::InterruptLock lock;
  created->next = segment->partitions;
  *partition = segment->partitions = created;
  return MXP_OK;
}

int XpIdentify(std::string_view name, const mxp_seg* segment, mxp_part** partition) {
  if (SEG_INVALID(segment)) return MXP_INVALID_SEGMENT;
  *partition = find_partition(*segment, [&](auto& each) { return each.name == mxp_name(name); });
  return *partition != nullptr ? MXP_OK : MXP_NAME_NOT_FOUND;
}

int XpgetName(const mxp_seg* segment, const mxp_part* partition, mxp_name* name) {
  if (name == nullptr) return MXP_NULL_OUTPUT;
  if (SEG_INVALID(segment)) return MXP_INVALID_SEGMENT;
  if (find_partition(*segment, [&](auto& each) { return &each == partition; }) == nullptr) {
    return MXP_PARTITION_NOT_FOUND;
  }
  *name = partition->name;
  return MXP_OK;
}

int XpBalloc(mxp_part* partition, void** buffer) {
  if (partition->owner != nullptr && partition->owner != mvxTaskVx2Mxp(port::taskIdSelf())) {
    return MXP_NOT_OWNER;
  }
  const std::uint32_t index = partition->pop_free();
  if (index == kNoBuffer) return MXP_NO_MEMORY;
  const std::uint32_t guard = partition->guard(index);
  if ((guard & ~kLowByte) != kFreeGuard) XfatalError(MXP_GUARD_DAMAGED);
  partition->set_guard(index, kTakenGuard | ((guard + 1) & kSequenceMask));
  *buffer = partition->data(index).data();
  return MXP_OK;
}

int XpBfree(mxp_part* partition, void* buffer) {
  // An address below the first buffer wraps round to an offset beyond the last.
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(buffer) -
                                reinterpret_cast<std::uintptr_t>(partition->data(0).data());
  if (offset / partition->stride() >= partition->buffers || offset % partition->stride() != 0) {
    return MXP_FOREIGN_BUFFER;
  }
  const auto index = static_cast<std::uint32_t>(offset / partition->stride());
  check_guards(*partition, index);
  partition->set_guard(index, partition->guard(index) & ~kTakenBit);
  partition->push_free(index);
  return MXP_OK;
}

int XpInquiry(const mxp_part* partition, std::uint32_t* free_buffers) {
  *free_buffers = partition->free_count;
  return MXP_OK;
}

int XpSizeInquiry(const mxp_part* partition, std::uint32_t* buffer_size) {
  *buffer_size = partition->buffer_size;
  return MXP_OK;
}

}  // namespace orv
