// The section ENV as a log of records: walking it, appending to it and writing it afresh.
#include "pform/bsp/env/env_log.h"

#include <algorithm>
#include <array>
#include <set>

#include "pform/bsp/flash/nor_driver.h"

namespace orv {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view envVersion = "TIENV0.4\0"sv;

constexpr std::uint32_t kFlagsOffset = 1;
constexpr std::uint32_t kUnitsOffset = 4;
constexpr std::uint32_t kHeadSize = 5;
constexpr std::uint8_t kLiveFlag = 0x01;
constexpr std::uint8_t kPreDefinedFlag = 0x02;
constexpr std::uint8_t kNamedFlags = kErasedByte ^ kPreDefinedFlag;
/// Set in no id, and together with one never all bits.
constexpr std::uint8_t kIdOnItsWay = 0xC0;

struct PreDefined {
  std::uint8_t id;
  const char* name;
};

constexpr PreDefined env_ns[] = {
    {1, "CPUFREQ"},        {2, "MEMSZ"},         {3, "FLASHSZ"},      {4, "MODETTY0"},
    {5, "MODETTY1"},       {6, "PROMPT"},        {7, "BOOTCFG"},      {8, "HWA_0"},
    {9, "HWA_1"},          {10, "HWA_RNDIS"},    {11, "IPA"},         {12, "IPA_SVR"},
    {19, "IPA_GATEWAY"},   {20, "SUBNET_MASK"},  {13, "BLINE_MAC0"},  {14, "BLINE_MAC1"},
    {15, "BLINE_RNDIS"},   {16, "USB_PID"},      {17, "USB_VID"},     {18, "USB_EPPOLLI"},
    {21, "BLINE_ESWITCH"}, {22, "USB_SERIAL"},   {23, "HWA_HRNDIS"},  {24, "MTD0"},
    {25, "MTD1"},          {26, "REMOTE_USER"},  {27, "REMOTE_PASS"}, {28, "REMOTE_DIR"},
    {29, "SYSFREQ"},       {30, "LINK_TIMEOUT"}, {31, "MAC_PORT"},    {32, "PATH"},
    {33, "HOSTNAME"},      {34, "TFTPCFG"},
};
static_assert(std::ranges::all_of(env_ns, [](const PreDefined& row) {
  return (row.id & kIdOnItsWay) == 0;
}));

constexpr std::size_t whole_units(std::size_t bytes) {
  return (bytes + kEnvUnit - 1) / kEnvUnit;
}

bool is_named(const env_block& block) {
  return (block.flags & kPreDefinedFlag) == 0;
}

/// Reads texts out of a record's body, never beyond it.
class BodyReader {
 public:
  explicit BodyReader(const env_block& block)
      : position_(block.address + kHeadSize), end_(block.address + block.size) {}

  /// Gives each character of the next text to `take`, for as long as that returns true. Returns
  /// whether it came to the text's NUL.
  template <class Take>
  bool text(Take take) {
    while (position_ < end_) {
      const auto c = static_cast<char>(port::read8(position_++));
      if (c == '\0') return true;
      if (!take(c)) return false;
    }
    return false;
  }

  bool text_equals(std::string_view expected) {
    std::size_t matched = 0;
    return text([&](char c) { return matched < expected.size() && c == expected[matched++]; }) &&
           matched == expected.size();
  }

  bool text_into(std::string& out) {
    return text([&out](char c) {
      out.push_back(c);
      return true;
    });
  }

  [[nodiscard]] port::Address position() const { return position_; }

 private:
  port::Address position_;
  port::Address end_;
};

using Head = std::array<std::uint8_t, kHeadSize>;

constexpr std::uint32_t units_of(const Head& head) {
  return head[kUnitsOffset] * kEnvUnit;
}

/// Whether a head is one that this store or the boot loader writes: bytes 2 and 3 never written,
/// and the unused flag bits set. Byte 0 may be any, as a power cut inside its program leaves it so.
bool is_sound(const Head& head) {
  const auto unused_flags = static_cast<std::uint8_t>(~(kLiveFlag | kPreDefinedFlag));
  return head[2] == kErasedByte && head[3] == kErasedByte &&
         (head[kFlagsOffset] & unused_flags) == unused_flags;
}

/// The units that a record's name and value take, read from the body alone; 0 when its texts do
/// not end inside it.
std::uint32_t size_from_body(const env_block& block) {
  BodyReader body(block);
  const auto skip = [](char) { return true; };
  if (is_named(block) && !body.text(skip)) return 0;
  if (!body.text(skip)) return 0;
  return static_cast<std::uint32_t>(whole_units(body.position() - block.address)) * kEnvUnit;
}

/// What is left of a record that a power cut tore, made garbage without an erase: its length is
/// the torn one, and its name and value are empty.
bool is_sealed(const env_block& block) {
  std::array<std::uint8_t, 2> body{};
  port::read_block(block.address + kHeadSize, body);
  return is_named(block) && (block.flags & kLiveFlag) == 0 && body == decltype(body){};
}

/// Steps through the records, up to the end of the log. A record whose length cannot be true, or
/// leads to no record, is damaged: the walk goes on at the next record whose head, and every head
/// behind it, is sound.
class Walk {
 public:
  std::optional<env_block> next_live() {
    while (const auto block = next()) {
      if ((block->flags & kLiveFlag) != 0) return block;
    }
    return std::nullopt;
  }

  [[nodiscard]] port::Address position() const { return position_; }
  [[nodiscard]] const EnvDamage& damage() const { return damage_; }

 private:
  std::optional<env_block> next() {
    if (position_ >= section_.end()) return std::nullopt;
    const Head head = head_at(position_);
    if (head[0] == kErasedByte) {
      return ends_the_log(position_, head) ? std::nullopt : resume_behind(head);
    }
    env_block block{position_, units_of(head), head[0], head[kFlagsOffset]};
    if (!is_sound(head) || !fits(position_, block.size)) return resume_behind(head);
    // Where a length leads to no record, either it or the head there is damaged; where it leads to
    // the end of the log, it may have passed over records. Both writers give a record the fewest
    // units that hold its name and value, so a length that fits them to its last unit is true.
    const Behind behind = what_is_behind(position_ + block.size);
    if (behind != Behind::record && size_from_body(block) != block.size &&
        !(behind == Behind::end && is_sealed(block))) {
      return resume_behind(head);
    }
    position_ += block.size;
    return block;
  }

  /// Counts the record at the walk's position as damaged, and takes it to reach up to the next
  /// sound one. The name and the value may still be there whole, if they fill it to its last unit.
  std::optional<env_block> resume_behind(const Head& head) {
    if (damage_.records++ == 0) damage_.address = position_;
    const std::optional<port::Address> resumed = next_sound_record();
    if (!resumed) return std::nullopt;
    env_block block{position_, *resumed - position_, head[0], head[kFlagsOffset]};
    position_ = *resumed;
    if (block.id != kErasedByte && size_from_body(block) == block.size) {
      ++damage_.read_whole;
    } else {
      block.flags &= static_cast<std::uint8_t>(~kLiveFlag);
    }
    return block;
  }

  [[nodiscard]] static Head head_at(port::Address address) {
    Head head{};
    port::read_block(address, head);
    return head;
  }

  [[nodiscard]] bool fits(port::Address at, std::uint32_t size) const {
    return size != 0 && size <= section_.end() - at;
  }

  [[nodiscard]] bool erased_behind(port::Address at) const {
    return flash_is_erased(at, std::min(section_.end() - at, 2 * kEnvUnit));
  }

  /// Erased flash, or a record that a power cut stopped before its byte 0, with erased flash
  /// behind it.
  [[nodiscard]] bool ends_the_log(port::Address at, const Head& head) const {
    const std::uint32_t size = units_of(head);
    return erased_behind(at) || (fits(at, size) && is_sound(head) && erased_behind(at + size));
  }

  enum class Behind { record, end, damage };

  [[nodiscard]] Behind what_is_behind(port::Address at) const {
    if (at >= section_.end()) return Behind::end;
    const Head head = head_at(at);
    if (head[0] == kErasedByte) return ends_the_log(at, head) ? Behind::end : Behind::damage;
    return fits(at, units_of(head)) && is_sound(head) ? Behind::record : Behind::damage;
  }

  /// A value's bytes could look like a head by chance, but hardly a whole chain of them up to the
  /// end of the log. The chain may be empty at the section's end, behind a record that fills it.
  [[nodiscard]] std::optional<port::Address> next_sound_record() const {
    for (port::Address at = position_ + kEnvUnit; at <= section_.end(); at += kEnvUnit) {
      if (starts_sound_chain(at)) return at;
    }
    return std::nullopt;
  }

  [[nodiscard]] bool starts_sound_chain(port::Address at) const {
    for (port::Address record = at; record < section_.end();) {
      const Head head = head_at(record);
      if (head[0] == kErasedByte) return ends_the_log(record, head);
      const std::uint32_t size = units_of(head);
      // Another damaged length: the walk resumes once more there.
      if (!fits(record, size)) return record != at;
      if (!is_sound(head)) return false;
      if (record == at && size_from_body({at, size, head[0], head[kFlagsOffset]}) != size) {
        return false;
      }
      record += size;
    }
    return true;
  }

  FlashSection section_ = GetEnvBaseAndSize();
  port::Address position_ = section_.base + kEnvUnit;
  EnvDamage damage_;
};

std::optional<EnvSetting> GetNameAndValueFromEnvVar(const env_block& block) {
  EnvSetting setting{.block = block};
  BodyReader body(block);
  if (is_named(block)) {
    // A pre-defined name is only ever looked up by its id.
    if (!body.text_into(setting.name) || IsPreDefinedVar(setting.name) != 0) return std::nullopt;
  } else if (const char* const name = GetPreDefinedVarName(block.id)) {
    setting.name = name;
  } else {
    return std::nullopt;
  }
  if (!body.text_into(setting.value)) return std::nullopt;
  return setting;
}

bool program_text(port::Address& address, std::string_view text) {
  const port::Address start = address;
  address += static_cast<std::uint32_t>(text.size()) + 1;
  return flash_program(start, base::as_bytes(text)) && flash_program(address - 1, 0);
}

}  // namespace

FlashSection GetEnvBaseAndSize() {
  return FMMGetSectionInfo("ENV").value_or(FlashSection{});
}

std::uint8_t IsPreDefinedVar(std::string_view name) {
  const auto* const row = std::ranges::find(env_ns, name, &PreDefined::name);
  return row == std::end(env_ns) ? 0 : row->id;
}

const char* GetPreDefinedVarName(int id) {
  const auto* const row = std::ranges::find(env_ns, id, &PreDefined::id);
  return row == std::end(env_ns) ? nullptr : row->name;
}

std::vector<const char*> env_predefined_names() {
  std::vector<const char*> names;
  for (const PreDefined& row : env_ns) names.push_back(row.name);
  return names;
}

std::optional<std::string_view> env_find_value(std::string_view name, std::span<char> buffer) {
  const std::uint8_t id = IsPreDefinedVar(name);
  Walk walk;
  while (const auto block = walk.next_live()) {
    BodyReader body(*block);
    if (is_named(*block) ? id != 0 || !body.text_equals(name) : id == 0 || id != block->id)
      continue;

    std::size_t length = 0;
    const bool whole = body.text([&](char c) {
      if (length < buffer.size()) buffer[length++] = c;
      return true;
    });
    if (whole) return std::string_view(buffer.data(), length);
  }
  return std::nullopt;
}

EnvLog env_read_log() {
  EnvLog log;
  std::set<std::string> names;
  Walk walk;
  while (const auto block = walk.next_live()) {
    auto setting = GetNameAndValueFromEnvVar(*block);
    if (!setting) continue;
    if (names.insert(setting->name).second) {
      log.settings.push_back(std::move(*setting));
    } else {
      log.shadowed.push_back(*block);
    }
  }
  log.end = walk.position();
  log.damage = walk.damage();
  return log;
}

std::size_t env_record_size(std::string_view name, std::string_view value) {
  const std::size_t stored_name = IsPreDefinedVar(name) != 0 ? 0 : name.size() + 1;
  return whole_units(kHeadSize + stored_name + value.size() + 1) * kEnvUnit;
}

bool env_append(port::Address end, std::string_view name, std::string_view value) {
  const std::uint8_t id = IsPreDefinedVar(name);
  const auto units = static_cast<std::uint8_t>(env_record_size(name, value) / kEnvUnit);
  port::Address body = end + kHeadSize;

  if (!flash_program(end + kUnitsOffset, units)) return false;
  if (id == 0 && !(flash_program(end + kFlagsOffset, kNamedFlags) && program_text(body, name))) {
    return false;
  }
  // Byte 0 goes last: until it is programmed, a reader takes this record for the end of the log. A
  // power cut inside a program leaves some of its bits set, which could turn one id into another,
  // so an id goes there by way of a value that is no id, and no bits it clears on the way make one.
  return program_text(body, value) &&
         (id == 0 || flash_program(end, static_cast<std::uint8_t>(id | kIdOnItsWay))) &&
         flash_program(end, id);
}

bool EnvMakeGarbage(const env_block& block) {
  return flash_program(block.address + kFlagsOffset,
                       static_cast<std::uint8_t>(block.flags & ~kLiveFlag));
}

bool env_seal_torn_record(EnvLog& log) {
  const port::Address section_end = GetEnvBaseAndSize().end();
  const auto erased_from = [section_end](port::Address address) {
    return flash_is_erased(address, std::min(section_end - address, kEnvLargestRecord + kEnvUnit));
  };
  if (erased_from(log.end)) return true;

  // A record's length is programmed first, so it covers whatever else got there. Turning it into an
  // empty garbage record needs no erase, which a second power cut could make fatal.
  std::array<std::uint8_t, kHeadSize> head{};
  flash_read(log.end, head);
  const std::uint32_t size = head[kUnitsOffset] * kEnvUnit;
  if (head[0] != kErasedByte || size == 0 || size > section_end - log.end) return false;
  if (!erased_from(log.end + size)) return false;

  const auto flags = static_cast<std::uint8_t>(head[kFlagsOffset] & kNamedFlags);
  const std::array<std::uint8_t, 2> no_name_and_no_value{};
  if (!EnvMakeGarbage({.address = log.end, .flags = flags}) ||
      !flash_program(log.end + kHeadSize, no_name_and_no_value) || !flash_program(log.end, 0)) {
    return false;
  }
  log.end += size;
  return true;
}

bool env_rewrite(std::span<const EnvSetting> settings) {
  const FlashSection section = GetEnvBaseAndSize();
  if (FWBErase(section.base, section.size, false) == 0) return false;

  port::Address end = section.base + kEnvUnit;
  for (const EnvSetting& setting : settings) {
    if (!env_append(end, setting.name, setting.value)) return false;
    end += static_cast<std::uint32_t>(env_record_size(setting.name, setting.value));
  }
  // The version text goes last: its absence tells the boot loader that settings were lost.
  return flash_program(section.base, base::as_bytes(envVersion));
}

bool env_is_formatted() {
  return flash_holds(GetEnvBaseAndSize().base, base::as_bytes(envVersion));
}

}  // namespace orv
