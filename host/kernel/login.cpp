// The one account of the console, and checking a password against its hash.
#include "host/kernel/login.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "host/kernel/console.h"
#include "host/kernel/simulation.h"
#include "port/console.h"
#include "port/shell.h"

namespace host {
namespace {

struct Account {
  std::string user;
  std::string password_hash;
};

std::optional<Account> account;
std::uint32_t boot_flags = 0;

/// A hash that `crypt` could not have written matches no password.
bool matches(const char* password, const std::string& hash) {
  const auto work = std::make_unique<crypt_data>();
  const char* const result = crypt_rn(password, hash.c_str(), work.get(), sizeof *work);
  return result != nullptr && std::string_view(result).size() == hash.size() &&
         CRYPTO_memcmp(result, hash.data(), hash.size()) == 0;
}

bool attempt() {
  std::array<char, CRYPT_MAX_PASSPHRASE_SIZE> name{};
  std::array<char, CRYPT_MAX_PASSPHRASE_SIZE> password{};
  console_fresh_line();
  port::console_write("login: ");
  const auto user = port::console_read_line(name);
  if (!user || user->empty()) return false;

  // A wrong name is told from a right one neither by the dialogue nor by the work done.
  port::console_write("Password: ");
  const auto room = std::span(password).first(password.size() - 1);
  const bool admitted = port::console_read_line(room, port::Echo::off) &&
                        matches(password.data(), account->password_hash) && *user == account->user;
  OPENSSL_cleanse(password.data(), password.size());
  if (!admitted) port::console_write("Login incorrect\n");
  return admitted;
}

}  // namespace

void set_boot_flags(std::uint32_t flags) {
  boot_flags = flags;
}

bool log_in() {
  while (!console_is_exhausted()) {
    if (!account || attempt()) return true;
  }
  return false;
}

}  // namespace host

std::uint32_t port::sysBootFlags() {
  return host::boot_flags;
}

void port::shellLoginInstall(std::string_view user, std::string_view password_hash) {
  // The account is in the shell's memory, so a power cut forgets it until the start installs it.
  static const bool forgotten_at_power_off = [] {
    host::clear_at_power_off([] { host::account.reset(); });
    return true;
  }();
  static_cast<void>(forgotten_at_power_off);
  host::account = {std::string(user), std::string(password_hash)};
}
