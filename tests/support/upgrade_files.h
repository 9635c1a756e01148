// Upgrade images built by hand from their format, and the sections of a telephone's flash file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "base/bytes.h"
#include "lab/telephone.h"

namespace tests {

struct FlashRange {
  std::size_t offset;
  std::size_t size;
};
inline constexpr FlashRange kBootSection{0, 0x2'0000};
inline constexpr FlashRange kBank1{0x2'0000, 0x1B'0000};
inline constexpr FlashRange kBank2{0x1D'0000, 0x1B'0000};
inline constexpr FlashRange kDspSection{0x38'0000, 0x5'0000};
inline constexpr FlashRange kImageSections{0, 0x3D'0000};

inline std::string file_content(const std::filesystem::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

inline std::string flash_of(const lab::Telephone& phone, FlashRange range) {
  return file_content(phone.flash_file()).substr(range.offset, range.size);
}

/// Whether the section holds these bytes, and is erased behind them.
inline bool holds(const lab::Telephone& phone, FlashRange section, const std::string& bytes) {
  return flash_of(phone, section) == bytes + std::string(section.size - bytes.size(), '\xFF');
}

inline std::string random_code(std::size_t size) {
  std::minstd_rand random(size);
  std::string code(size, '\0');
  for (char& byte : code) byte = static_cast<char>(random() >> 8U);
  return code;
}

/// The DSP program that the telephone has now, with erased flash behind it as its padding.
inline std::string dsp_code_of(const lab::Telephone& phone) {
  const std::string section = flash_of(phone, kDspSection);
  const std::size_t length = base::ByteReader(base::as_bytes(section)).skip(4).be32();
  return section.substr(36, std::max<std::size_t>(length, 8000));
}

/// A sound application image, until a field says otherwise.
struct Image {
  std::string code = random_code(6000);
  std::uint32_t options = 2;
  std::uint32_t offset = 36;
  std::string prefix = "VELMORA 0207 2009-06-30\r\n";
  /// Added to the words of the header.
  std::uint32_t length_error = 0;
  std::uint32_t header_sum_error = 0;
  std::uint32_t code_sum_error = 0;

  static Image dsp(std::string code) { return {std::move(code), 4, 0}; }
  static Image boot(std::string code) { return {std::move(code), 8, 4}; }

  [[nodiscard]] std::string file() const {
    constexpr std::uint32_t kAddress = 0x9410'0000;
    const auto length = static_cast<std::uint32_t>(code.size()) + length_error;
    std::uint32_t sum = code_sum_error;
    for (const char byte : code) sum += static_cast<std::uint8_t>(byte);

    std::array<std::uint8_t, 36> header{};
    base::ByteWriter writer(header);
    writer.be32(0xFF54'4E49).be32(length).be32(offset).be32(kAddress).be32(kAddress);
    writer.be32(length + offset + 2 * kAddress + header_sum_error).be32(sum).be32(0).be32(options);
    return prefix + std::string(base::as_text(header)) + code;
  }
};

}  // namespace tests
