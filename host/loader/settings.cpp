// The boot loader's own reading and writing of the environment section.
#include "host/loader/settings.h"

#include <algorithm>
#include <stdexcept>

#include "host/loader/flash_layout.h"

namespace host {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kVersion = "TIENV0.4\0"sv;
constexpr std::size_t kUnit = 16;
constexpr std::size_t kLargestRecord = 255 * kUnit;
constexpr std::size_t kRecordHeader = 5;
constexpr std::size_t kFlagsOffset = 1;
constexpr std::uint8_t kErased = 0xFF;
constexpr std::uint8_t kLive = 0x01;
constexpr std::uint8_t kNumbered = 0x02;

/// These are stored as their position here, counted from 1.
constexpr std::string_view kNumberedNames[] = {
    "CPUFREQ",     "MEMSZ",       "FLASHSZ",       "MODETTY0",   "MODETTY1",   "PROMPT",
    "BOOTCFG",     "HWA_0",       "HWA_1",         "HWA_RNDIS",  "IPA",        "IPA_SVR",
    "BLINE_MAC0",  "BLINE_MAC1",  "BLINE_RNDIS",   "USB_PID",    "USB_VID",    "USB_EPPOLLI",
    "IPA_GATEWAY", "SUBNET_MASK", "BLINE_ESWITCH", "USB_SERIAL", "HWA_HRNDIS", "MTD0",
    "MTD1",        "REMOTE_USER", "REMOTE_PASS",   "REMOTE_DIR", "SYSFREQ",    "LINK_TIMEOUT",
    "MAC_PORT",    "PATH",        "HOSTNAME",      "TFTPCFG",
};

struct Record {
  std::string name;
  std::string value;
  std::size_t offset = 0;
};

struct Log {
  std::vector<Record> live;
  std::size_t end = kUnit;
};

std::optional<std::string> take_text(std::string_view& body) {
  if (body.find('\0') == std::string_view::npos) return std::nullopt;
  const std::string text(body.substr(0, body.find('\0')));
  body.remove_prefix(text.size() + 1);
  return text;
}

Log read_log(base::Bytes section) {
  Log log;
  for (;;) {
    base::ByteReader reader(section.subspan(log.end));
    const std::uint8_t id = reader.u8();
    const std::uint8_t flags = reader.u8();
    const std::size_t size = reader.skip(2).u8() * kUnit;
    if (id == kErased || size == 0) return log;
    std::string_view body = base::as_text(reader.bytes(size - kRecordHeader));
    if (!reader.ok()) return log;

    std::optional<std::string> name;
    if ((flags & kNumbered) == 0) {
      name = take_text(body);
    } else if (id >= 1 && id <= std::size(kNumberedNames)) {
      name = kNumberedNames[id - 1];
    }
    const auto value = take_text(body);
    if ((flags & kLive) != 0 && name && value) log.live.push_back({*name, *value, log.end});
    log.end += size;
  }
}

std::vector<std::uint8_t> encode(std::string_view name, std::string_view value) {
  const auto* const numbered = std::ranges::find(kNumberedNames, name);
  const bool named = numbered == std::end(kNumberedNames);
  const std::size_t length = kRecordHeader + (named ? name.size() + 1 : 0) + value.size() + 1;
  const std::size_t units = (length + kUnit - 1) / kUnit;

  std::vector<std::uint8_t> record(units * kUnit, kErased);
  base::ByteWriter writer(record);
  writer.u8(named ? 0 : static_cast<std::uint8_t>(numbered - kNumberedNames + 1));
  writer.u8(named ? kErased ^ kNumbered : kErased).fill(2, kErased);
  writer.u8(static_cast<std::uint8_t>(units));
  if (named) writer.text(name).u8(0);
  writer.text(value).u8(0);
  return record;
}

/// Returns false, with the section as it was, when the records do not fit.
bool rewrite(base::MutableBytes section, const std::vector<Record>& records) {
  std::vector<std::uint8_t> fresh(section.size(), kErased);
  base::ByteWriter writer(fresh);
  writer.text(kVersion).fill(kUnit - kVersion.size(), kErased);
  for (const Record& record : records) writer.bytes(encode(record.name, record.value));
  if (writer.ok()) std::ranges::copy(fresh, section.begin());
  return writer.ok();
}

bool has_erased_room(base::Bytes bytes, std::size_t size) {
  return size <= bytes.size() &&
         std::ranges::all_of(bytes.first(size), [](std::uint8_t byte) { return byte == kErased; });
}

}  // namespace

Settings::Settings(base::MutableBytes flash) : section_(kEnvironmentSection.in(flash)) {}

bool Settings::formatted() const {
  return base::as_text(section_).starts_with(kVersion);
}

std::optional<std::string> Settings::get(std::string_view name) const {
  for (const Record& record : read_log(section_).live) {
    if (record.name == name) return record.value;
  }
  return std::nullopt;
}

void Settings::set(std::string_view name, std::string_view value) {
  if (name.empty()) throw std::runtime_error("a setting needs a name");
  const std::vector<std::uint8_t> record = encode(name, value);
  if (record.size() > kLargestRecord) {
    throw std::runtime_error("the value of " + std::string(name) + " is too long");
  }
  if (get(name) == value) return;

  Log log = read_log(section_);
  const base::MutableBytes free_space = section_.subspan(log.end);
  // One unit more than the record: what follows it must read as the end of the log.
  if (has_erased_room(free_space, record.size() + kUnit)) {
    std::ranges::copy(record, free_space.begin());
    for (const Record& old : log.live) {
      if (old.name == name) section_[old.offset + kFlagsOffset] ^= kLive;
    }
    return;
  }
  std::erase_if(log.live, [name](const Record& old) { return old.name == name; });
  log.live.push_back({std::string(name), std::string(value)});
  if (!rewrite(section_, log.live)) {
    throw std::runtime_error("no room in the flash for the setting " + std::string(name));
  }
}

void Settings::compact() {
  rewrite(section_, read_log(section_).live);
}

}  // namespace host
