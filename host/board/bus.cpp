// The bus: finds the device at an address, charges the access, and reports what nothing answers.
#include "host/board/bus.h"

#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include "host/board/chip.h"
#include "port/console.h"

namespace host {
namespace {

using port::Address;

/// What an access that nothing answers costs, so that even a loop of them lets time pass.
constexpr Time kTimeOut = std::chrono::microseconds(2);
constexpr Time kLoopPass = std::chrono::nanoseconds(20);

// Both aliases start at a multiple of 0x20000000, so the remainder strips either one: 0x80001000
// and 0xA0001000 both become 0x1000. Addresses below 0x80000000 or from 0xC0000000 up stay as they
// are.
constexpr Address physical(Address address) {
  constexpr Address kSegment = 0x2000'0000;
  const bool is_alias = address >= 0x8000'0000 && address < 0xC000'0000;
  return is_alias ? address % kSegment : address;
}

struct Claim {
  Address base = 0;
  std::uint32_t size = 0;
  Time access_time{};
  BusDevice* device = nullptr;

  // The unsigned subtraction checks both ends at once. An address below `base` wraps to a huge
  // number: 0xFF against base 0x100 gives 0xFFFFFFFF, which is not below the size. A claim of size
  // 0 holds nothing.
  [[nodiscard]] bool holds(Address address) const { return address - base < size; }
};

// Keeps the claims sorted by base and free of overlaps; the binary search in `find` depends on
// both. `latest_` is a copy of the last claim found, and while it is empty it matches no address.
class AddressMap {
 public:
  void add(const Claim& claim) {
    // Two ranges overlap exactly when one of them holds the start of the other, so both directions
    // are tested.
    const auto overlaps = [&](const Claim& other) {
      return other.holds(claim.base) || claim.holds(other.base);
    };
    if (std::ranges::any_of(claims_, overlaps)) panic("two devices claim one address");
    claims_.insert(std::ranges::upper_bound(claims_, claim.base, {}, &Claim::base), claim);
  }

  void remove(const BusDevice* device) {
    std::erase_if(claims_, [&](const Claim& claim) { return claim.device == device; });
    // The copy may still point to the device that is going away, and `find` looks at it before the
    // list.
    latest_ = {};
  }

  /// The claim is empty when nothing answers there. Drivers stay with one device for long.
  Claim find(Address address) {
    if (latest_.holds(address)) return latest_;
    // The first call builds the chip, whose register blocks add their own claims. That has to
    // happen before the search, or they would be missed and the iterator could be left dangling by
    // the insertions.
    chip();
    const auto after = std::ranges::upper_bound(claims_, address, {}, &Claim::base);
    // Only the last claim that starts at or below the address can hold it, and even that one may
    // end before it. A miss leaves `latest_` alone and carries no device, just the time to charge.
    if (after == claims_.begin() || !after[-1].holds(address)) return {.access_time = kTimeOut};
    return latest_ = after[-1];
  }

 private:
  std::vector<Claim> claims_;
  Claim latest_;
};

AddressMap& address_map() {
  // Never destroyed: devices in static storage give up their claims at exit.
  static AddressMap& map = *new AddressMap;
  return map;
}

void report(const char* access, Address address) {
  port::printf("Bus error: %s at 0x%08x\n", access, address);
}

/// Spends the access's time, and returns who answers it.
Claim begin_access(Address address, Width width) {
  Claim claim = address_map().find(physical(address));
  spend(claim.access_time);
  // A misaligned access is treated as one that nobody answers, though it has already cost the
  // device's time. A word at 0x1002 leaves remainder 2 and ends as a bus error.
  if (address % static_cast<unsigned>(width) != 0) claim.device = nullptr;
  return claim;
}

std::uint32_t bus_read(Address address, Width width) {
  if (const Claim claim = begin_access(address, width); claim.device != nullptr) {
    if (const auto value = claim.device->read(physical(address) - claim.base, width)) return *value;
  }
  report("read", address);
  // A failed read gives all ones, which `read8` and `read16` narrow to 0xFF and 0xFFFF.
  return 0xFFFF'FFFF;
}

void bus_write(Address address, Width width, std::uint32_t value) {
  const Claim claim = begin_access(address, width);
  if (claim.device == nullptr ||
      !claim.device->write(physical(address) - claim.base, width, value)) {
    report("write", address);
  }
}

/// Reads as much of `out` as one device holds, and returns how much; 0 when that fails.
std::size_t read_piece(Address address, base::MutableBytes out) {
  const Claim claim = address_map().find(physical(address));
  const std::uint32_t offset = physical(address) - claim.base;
  if (claim.device == nullptr) {
    spend(claim.access_time);
    return 0;
  }
  // Stops at the end of this claim; `port::read_block` comes back for the rest, which may belong
  // to a neighbouring device.
  const std::size_t count = std::min<std::size_t>(out.size(), claim.size - offset);
  // Rounds up to whole words: 5 bytes cost (5 + 3) / 4 = 2 accesses.
  spend(claim.access_time * static_cast<std::int64_t>((count + 3) / 4));
  return claim.device->read_block(offset, out.first(count)) ? count : 0;
}

base::MutableBytes map_zero_pages(std::size_t size) {
  void* const pages = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) panic("no host memory for a memory on the bus");
  // One written word must not cost the host a huge page.
  madvise(pages, size, MADV_NOHUGEPAGE);
  return {static_cast<std::uint8_t*>(pages), size};
}

}  // namespace

// The derived object does not exist yet, so only its pointer is stored and no virtual method may
// be called from here. The base is stored as a physical address because lookups use physical ones.
BusDevice::BusDevice(Address base, std::uint32_t size, Time access_time) {
  address_map().add({physical(base), size, access_time, this});
}

BusDevice::~BusDevice() {
  address_map().remove(this);
}

// Bytes read before a refusal stay in `out`, but the caller counts the whole piece as failed and
// overwrites it with 0xFF.
bool BusDevice::read_block(std::uint32_t offset, base::MutableBytes out) {
  for (std::uint8_t& byte : out) {
    const auto value = read(offset++, Width::byte);
    if (!value) return false;
    byte = static_cast<std::uint8_t>(*value);
  }
  return true;
}

Memory::Memory(Address base, std::uint32_t size, Time access_time)
    : BusDevice(base, size, access_time), bytes_(map_zero_pages(size)) {}

Memory::~Memory() {
  munmap(bytes_.data(), bytes_.size());
}

std::optional<std::uint32_t> Memory::read(std::uint32_t offset, Width width) {
  // The reader assembles the value from the highest byte down, so the result does not depend on
  // the host's own byte order.
  base::ByteReader reader(bytes_.subspan(offset));
  if (width == Width::word) return reader.be32();
  return width == Width::half ? reader.be16() : reader.u8();
}

bool Memory::write(std::uint32_t offset, Width width, std::uint32_t value) {
  base::ByteWriter writer(bytes_.subspan(offset));
  if (width == Width::word) return writer.be32(value).ok();
  if (width == Width::half) return writer.be16(static_cast<std::uint16_t>(value)).ok();
  return writer.u8(static_cast<std::uint8_t>(value)).ok();
}

bool Memory::read_block(std::uint32_t offset, base::MutableBytes out) {
  // `subspan` does not check its range; `read_piece` has already cut the count to what lies inside
  // the claim.
  std::ranges::copy(bytes_.subspan(offset, out.size()), out.begin());
  return true;
}

}  // namespace host

namespace port {

std::uint8_t read8(Address address) {
  return static_cast<std::uint8_t>(host::bus_read(address, host::Width::byte));
}

std::uint16_t read16(Address address) {
  return static_cast<std::uint16_t>(host::bus_read(address, host::Width::half));
}

std::uint32_t read32(Address address) {
  return host::bus_read(address, host::Width::word);
}

void write8(Address address, std::uint8_t value) {
  host::bus_write(address, host::Width::byte, value);
}

void write16(Address address, std::uint16_t value) {
  host::bus_write(address, host::Width::half, value);
}

void write32(Address address, std::uint32_t value) {
  host::bus_write(address, host::Width::word, value);
}

// Pieces that were read before a failure are kept. From the failing piece on, everything becomes
// 0xFF, with one report for the whole remainder instead of one for each byte.
void read_block(Address address, base::MutableBytes out) {
  while (!out.empty()) {
    const std::size_t count = host::read_piece(address, out);
    if (count == 0) {
      std::ranges::fill(out, 0xFF);
      host::report("read", address);
      return;
    }
    address += static_cast<Address>(count);
    out = out.subspan(count);
  }
}

void spin(std::uint32_t passes) {
  host::spend(host::kLoopPass * passes);
}

void run_instructions(std::uint32_t count) {
  // A little under one instruction for each cycle of the 165 MHz clock.
  constexpr std::int64_t kInstructionsPerMs = 160'812;
  // Multiplying before dividing keeps the fraction of a nanosecond that one instruction takes. At
  // nanosecond resolution 1000 instructions cost 6218 ns, where 1000 times a rounded 6 ns would be
  // 6000.
  host::spend(host::Time(std::chrono::milliseconds(count)) / kInstructionsPerMs);
}

}  // namespace port
