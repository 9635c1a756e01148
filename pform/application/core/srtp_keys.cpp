// Unwraps the SRTP keys that the call server sends, which it has encrypted with RC4.
#include <algorithm>
#include <numeric>
#include <utility>

#include "pform/application/core/media_actions.h"
#include "pform/application/signalling/kp_mcb.h"
#include "pform/bsp/env/secrets.h"
#include "port/clock.h"
#include "port/console.h"
#include "port/random.h"
#include "port/shell.h"

namespace orv {
namespace {

struct Rc4State {
  std::array<std::uint8_t, 256> permutation{};
  std::uint8_t i = 0;
  std::uint8_t j = 0;
};

Rc4State prepare_key(base::Bytes key) {
  Rc4State state;
  auto& s = state.permutation;
  std::iota(s.begin(), s.end(), 0);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    j += s[i] + (key.empty() ? 0 : key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  return state;
}

void rc4(base::MutableBytes data, Rc4State& state) {
  auto& [s, i, j] = state;
  for (std::uint8_t& byte : data) {
    j += s[++i];
    std::swap(s[i], s[j]);
    byte ^= s[static_cast<std::uint8_t>(s[i] + s[j])];
  }
}

void mRC4_Decrypt(base::Bytes key, base::MutableBytes data) {
  Rc4State state = prepare_key(key);
  rc4(data, state);
}

kp_srtp_key unwrap(base::Bytes block, std::string_view wrap_key) {
  auto key = base::ByteReader(block).array<std::tuple_size_v<kp_srtp_key>>();
  mRC4_Decrypt(base::as_bytes(wrap_key), key);
  return key;
}

void print_random_table(const char* name, int columns) {
  constexpr int kRows = 128;
  port::printf("unsigned char %s[%d][%d] = {\n", name, kRows, columns);
  for (int row = 0; row < kRows; ++row) {
    port::printf("  {");
    for (int column = 0; column < columns; ++column) {
      port::printf(column == 0 ? "0x%02x" : ", 0x%02x", port::rand() & 0xFF);
    }
    port::printf("},\n");
  }
  port::printf("};\n");
}

/// Prints made-up tables for a developer's bench. No call uses them.
void gen_master_key() {
  port::srand(port::tickGet());
  print_random_table("srtp_master_key", 16);
  print_random_table("srtp_master_salt_key", 14);
}

}  // namespace

void set_srtp_algorithm(std::uint8_t suite, std::uint8_t algorithm) {
  kp_mcb.srtp_suite = suite;
  kp_mcb.srtp_algorithm = algorithm;
}

void set_kp_srtp_key(base::Bytes block_a, base::Bytes block_b) {
  const EnvValue wrap_key = env_secret(Secret::SRTP_WRAP_KEY);
  kp_mcb.srtp_key_a = unwrap(block_a, wrap_key);
  kp_mcb.srtp_key_b = unwrap(block_b, wrap_key);
}

SHELL_ROUTINE(gen_master_key);
SHELL_ROUTINE_AS(test_srtp_enable, [] { kp_mcb.srtp_on = true; });
SHELL_ROUTINE_AS(test_srtp_disable, [] { kp_mcb.srtp_on = false; });

}  // namespace orv
