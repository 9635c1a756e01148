// The SRTP keys that the call server wraps with RC4 under the setting SRTP_WRAP_KEY.
#include <gmock/gmock.h>

#include "base/hex.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/signalling/kp_mcb.h"
#include "tests/pform/stores/flash_bench.h"

namespace tests {
namespace {

using MediaKeys = FlashBench;

// The published RC4 test vectors: each block is deciphered from the start of a fresh key stream,
// so the same wrapped bytes in both blocks give the same key twice.
TEST_F(MediaKeys, EachBlockIsDecipheredFromTheStartOfTheWrapKeysStream) {
  const struct {
    const char* wrap_key;
    const char* wrapped;
    std::string_view key;
  } vectors[] = {
      {"Key", "bbf316e8d940af0ad3", "Plaintext"},
      {"Wiki", "1021bf0420", "pedia"},
      {"Secret", "45a01f645fc35b383552544b9bf5", "Attack at dawn"},
  };
  on_the_board([&] {
    for (const auto& [wrap_key, wrapped, key] : vectors) {
      orv::sys_setenv("SRTP_WRAP_KEY", wrap_key);
      orv::kp_srtp_key block{};
      ASSERT_TRUE(base::from_hex(wrapped, std::span(block).first(key.size())));
      orv::set_kp_srtp_key(block, block);
      EXPECT_EQ(base::as_text(orv::kp_mcb.srtp_key_a).substr(0, key.size()), key) << wrap_key;
      EXPECT_EQ(base::as_text(orv::kp_mcb.srtp_key_b).substr(0, key.size()), key) << wrap_key;
    }
  });
}

}  // namespace
}  // namespace tests
