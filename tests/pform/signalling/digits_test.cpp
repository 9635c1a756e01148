// Dialled digits packed two to a byte, as the call server reads them.
#include "pform/application/signalling/digits.h"

#include <gmock/gmock.h>

#include <array>
#include <vector>

namespace orv {
namespace {

// Each row's expected bytes also set the room: "123456" with two bytes keeps only 0x12 and 0x34.
struct Packing {
  std::string_view text;
  std::vector<std::uint8_t> bytes;
};

TEST(Digits, PackTwoToAByteAndStopAtAPairThatDoesNotBeginWithADigit) {
  // In "1A23" the A comes second in its pair and turns into F; in "A123" it comes first, and only
  // F follows.
  const Packing cases[] = {
      {"12*#5", {0x12, 0xAB, 0x5F}},
      {"0012", {0x00, 0x12}},
      {"9", {0x9F}},
      {"1A23", {0x1F, 0x23}},
      {"A123", {0xFF, 0xFF}},
      {"12A3", {0x12, 0xFF}},
      {"12 34", {0x12, 0xFF, 0xFF}},
      {"p<", {0xDC}},
      {"1p", {0x1D}},
      {"", {0xFF, 0xFF}},
      {"123456", {0x12, 0x34}},
  };
  for (const auto& [text, bytes] : cases) {
    std::vector<std::uint8_t> out(bytes.size(), 0);
    str_2_nib(text, out);
    EXPECT_EQ(out, bytes) << text;
  }
}

}  // namespace
}  // namespace orv
