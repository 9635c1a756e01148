// A file system's image in flash. Unlike the rest of the system, it is little-endian.
#include "pform/bsp/ffs/ffs_image.h"

#include <algorithm>

#include "base/text.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"

namespace orv {
namespace {

// An image is read and extended here as a log in which each entry is a 15-byte head, a name, an
// optional alignment gap and data. A walk finds the next entry by adding up the lengths in the
// current one, reading either flash or an FfsCopy in RAM, and stops at an id whose high byte is
// still erased. Appending relies on that: callers place an entry with put_at, test it with
// ffs_entry_fits, and ffs_program_entry writes the id last. Removal clears one mode bit and leaves
// the lengths, so walks still step over the entry.
constexpr std::string_view kSignature = "FFS";
constexpr std::uint32_t kSizeOffset = 4;

constexpr std::uint32_t kDirectorySize = 2;
// The mode follows the two id bytes, low byte first, so its high byte is at offset 3.
constexpr std::uint32_t kModeHighByte = 3;

// The search for a block starts from the last byte in front of the data, so that a name ending
// exactly at a block's start needs no gap.
port::Address data_start(const ffs_entry& entry) {
  return entry.has(kFfsBlockAligned) ? FWBGetNextBlock(entry.name_end() - 1) : entry.name_end();
}

// Bit 15 is inverted and then each bit is shifted through the top position. A valid file's mode
// 0x81FF becomes 0x01FF, which prints seven spaces and "rwxrwxrwx"; once removed, it is 0x01FF and
// starts with a b.
base::FixedText<16> mode_letters(std::uint16_t mode) {
  constexpr std::string_view kLetters = "b aevldrwxrwxrwx";
  // The first letter shows when its bit is clear, and the others when theirs is set.
  unsigned shown = mode ^ kFfsValid;
  base::FixedText<16> letters;
  for (const char letter : kLetters) {
    letters.push_back((shown & 0x8000U) != 0 ? letter : ' ');
    shown <<= 1U;
  }
  return letters;
}

base::FixedText<15> date_text(unsigned date) {
  constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const unsigned month = date >> 5U & 0xFU;
  return base::FixedText<15>::format("%s %2u, %4u",
                                     month < std::size(kMonths) ? kMonths[month] : "???",
                                     (date & 0x1FU) + 1, (date >> 9U) + 1970);
}

// Seconds are stored halved. 0x1234 holds hour 2, minute 17 and 20 half-seconds, and prints "
// 2:17:40am". Hour 0 gives 11 % 12 + 1 = 12, and hour 13 gives 1.
base::FixedText<15> time_text(unsigned time) {
  const unsigned hour = time >> 11U;
  return base::FixedText<15>::format("%2u:%02u:%02u%cm", (hour + 11) % 12 + 1, time >> 5U & 0x3FU,
                                     (time & 0x1FU) * 2, hour < 12 ? 'a' : 'p');
}

}  // namespace

FlashSection ffs_entry::data() const {
  // Aligned data could start past the entry's end. Clamping the start gives an empty section then,
  // where the subtraction would wrap to a huge size.
  const port::Address start = std::min(data_start(*this), end());
  return {start, end() - start};
}

void ffs_entry::put_at(port::Address place, std::uint32_t length) {
  // The address must be set first, as both the name's end and the gap are computed from it.
  address = place;
  data_length = data_start(*this) - name_end() + length;
}

bool ffs_has_signature(port::Address base) {
  return flash_holds(base, base::as_bytes(kSignature));
}

FlashSection ffs_image_in(FlashSection space) {
  if (!ffs_has_signature(space.base)) return {space.base, 0};
  std::array<std::uint8_t, 4> size{};
  flash_read(space.base + kSizeOffset, size);
  // The minimum keeps a damaged or erased size field from leading walks out of the space.
  return {space.base, std::min(base::ByteReader(size).le32(), space.size)};
}

namespace {

/// An entry's fields, and room for its name, from its 15 bytes.
ffs_entry parse_head(base::Bytes head, port::Address at) {
  base::ByteReader reader(head);
  // Braces evaluate these reads from left to right, which the byte order depends on; function
  // arguments in parentheses would not guarantee that.
  ffs_entry entry{reader.le16(), reader.le16(), reader.le16(), reader.le16(), reader.array<2>()};
  // Only the name's length is known here. Sizing the string already makes end() correct, so
  // callers can check the bounds before they fetch the letters.
  entry.name.resize(reader.u8());
  // The length has 24 bits, low 16 first: the bytes 34 12 01 give 0x011234.
  entry.data_length = reader.le16();
  entry.data_length |= std::uint32_t{reader.u8()} << 16U;
  entry.attribute = reader.u8();
  entry.address = at;
  return entry;
}

}  // namespace

bool ffs_allowed_in_name(char c) {
  const char letter = base::to_lower(c);
  return (letter >= 'a' && letter <= 'z') || base::is_digit(c) || c == '.' || c == '_' || c == '-';
}

bool ffs_has_its_data(const ffs_entry& entry) {
  // data() would not do here, as it clamps the start to the end and the test would always pass.
  return data_start(entry) <= entry.end();
}

FfsCopy::FfsCopy(FlashSection from) : image(from), bytes(from.size) {
  flash_read(from.base, bytes);
  const auto last = std::ranges::find_if(bytes.rbegin(), bytes.rend(),
                                         [](std::uint8_t byte) { return byte != kErasedByte; });
  // The distance from rend counts the bytes up to and including the last programmed one. If that
  // is byte 41, the result is base + 42; an image that is all erased gives base.
  erased_from = from.base + static_cast<std::uint32_t>(bytes.rend() - last);
}

std::optional<ffs_entry> FfsCopy::entry_at(port::Address at) const {
  if (at < image.base || at + ffs_entry::kHeadSize > image.end()) return std::nullopt;
  const auto from = bytes.begin() + (at - image.base);
  ffs_entry entry = parse_head(std::span(from, ffs_entry::kHeadSize), at);
  // The end is checked before the name is copied, since a false length would read past the buffer.
  if (ffs_marks_the_end(entry.directory) || entry.end() > image.end()) return std::nullopt;
  std::copy_n(from + ffs_entry::kHeadSize, entry.name.size(), entry.name.begin());
  return entry;
}

bool FfsCopy::ends_at(port::Address at) const {
  // The id's high byte is its second one, and it alone decides. The address must not lie in front
  // of the image.
  return at + kFfsEndMarkerSize > image.end() ||
         ffs_marks_the_end(bytes[at - image.base + 1] << 8U);
}

bool FfsCopy::is_clean_end(port::Address at) const {
  if (at >= erased_from) return true;
  if (at + ffs_entry::kHeadSize > image.end()) return false;
  // An append programs the entry's head first, its id last. Lengths that are not yet programmed
  // claim more than the image holds, and then nothing behind the head is programmed yet.
  const ffs_entry torn =
      parse_head(std::span(bytes).subspan(at - image.base, ffs_entry::kHeadSize), at);
  const port::Address claimed = torn.end();
  // Whatever is programmed must belong to the torn entry. With a head at 100, a 5-letter name and
  // 60 data bytes, the claimed end is 180: programmed bytes up to 150 are accepted, up to 200 are
  // not. If the claim leaves the image, nothing may be programmed from 115 on.
  return erased_from <= (claimed <= image.end() ? claimed : at + ffs_entry::kHeadSize);
}

base::Bytes FfsCopy::data_of(const ffs_entry& entry) const {
  return std::span(bytes).subspan(entry.data().base - image.base, entry.data().size);
}

std::optional<ffs_entry> FfsWalk::next() {
  if (copy_ != nullptr) {
    auto entry = copy_->entry_at(position_);
    // The position moves only when an entry was found, so calls after the end keep returning
    // nothing from the same place. Removed entries are returned too, and callers must test
    // kFfsValid.
    if (entry) position_ = entry->end();
    return entry;
  }
  if (position_ + ffs_entry::kHeadSize > image_.end()) return std::nullopt;
  std::array<std::uint8_t, ffs_entry::kHeadSize> head{};
  flash_read(position_, head);

  ffs_entry entry = parse_head(head, position_);
  if (ffs_marks_the_end(entry.directory) || entry.end() > image_.end()) return std::nullopt;

  port::Address letter = position_ + ffs_entry::kHeadSize;
  for (char& c : entry.name) c = static_cast<char>(port::read8(letter++));
  position_ = entry.end();
  return entry;
}

port::Address FfsWalk::finish() {
  while (next()) {
  }
  return position_;
}

bool ffs_entry_fits(FlashSection image, const ffs_entry& entry) {
  // The marker is simply two bytes left erased behind the entry, so they must be inside the image
  // and still blank.
  const port::Address end = entry.end() + kFfsEndMarkerSize;
  return end <= image.end() && flash_is_erased(entry.address, end - entry.address);
}

bool ffs_program_entry(const ffs_entry& entry, base::Bytes data) {
  std::array<std::uint8_t, ffs_entry::kHeadSize> head{};
  base::ByteWriter writer(head);
  writer.le16(entry.directory).le16(entry.mode).le16(entry.date).le16(entry.time);
  // The head has one byte for the name's length, so a name may have at most 255 letters.
  writer.bytes(entry.owner).u8(static_cast<std::uint8_t>(entry.name.size()));
  writer.le16(static_cast<std::uint16_t>(entry.data_length));
  writer.u8(static_cast<std::uint8_t>(entry.data_length >> 16U)).u8(entry.attribute);

  // The directory's id goes last: until then, a reader takes this entry for the end marker.
  return flash_program(entry.address + kDirectorySize, std::span(head).subspan(kDirectorySize)) &&
         flash_program(entry.address + ffs_entry::kHeadSize, base::as_bytes(entry.name)) &&
         flash_program(entry.data().base, data) &&
         flash_program(entry.address, std::span(head).first(kDirectorySize));
}

bool ffs_invalidate_entry(const ffs_entry& entry) {
  // NOR flash can clear bits without an erase, so the one byte is programmed again in place: mode
  // 0x81FF gets the high byte 0x01.
  return flash_program(entry.address + kModeHighByte,
                       static_cast<std::uint8_t>((entry.mode & ~kFfsValid) >> 8U));
}

bool ffs_program_header(FlashSection image) {
  std::array<std::uint8_t, kFfsHeaderSize> header{};
  base::ByteWriter(header).text(kSignature, kSizeOffset).le32(image.size);
  // The first signature byte goes last, so a header that was cut short is not recognised as one.
  return flash_program(image.base + 1, std::span(header).subspan(1)) &&
         flash_program(image.base, header[0]);
}

void _ffs_DumpFlashFileSystemEntry(const ffs_entry& entry) {
  port::printf("\n%s %d:%d a:%3d i:%d %s %s %7u %s", mode_letters(entry.mode).c_str(),
               entry.owner[0], entry.owner[1], entry.attribute, entry.directory,
               date_text(entry.date).c_str(), time_text(entry.time).c_str(), entry.data_length,
               entry.name.c_str());
}

}  // namespace orv
