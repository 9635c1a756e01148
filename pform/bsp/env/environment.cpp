// The environment: named text settings in flash, shared with the boot loader.
#include "pform/bsp/env/environment.h"

#include <algorithm>
#include <array>

#include "pform/bsp/env/env_copy.h"
#include "pform/bsp/env/env_log.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

/// These belong to the boot loader.
constexpr const char* kReadOnlyNames[] = {"CPUFREQ", "SYSFREQ"};

/// The most records that the section can hold.
std::uint32_t MaxEnvVarsNum = 0;

void count_units() {
  MaxEnvVarsNum = std::max(GetEnvBaseAndSize().size / kEnvUnit, 1U) - 1;
}

std::string_view up_to_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

bool may_change(std::string_view name) {
  const auto* const read_only = std::ranges::find(kReadOnlyNames, name);
  if (read_only == std::end(kReadOnlyNames)) return !name.empty() && name == up_to_nul(name);
  port::printf("Env: %s is read-only.", *read_only);
  return false;
}

/// Clears away what an interrupted set left. Returns whether the log can now be changed in place.
bool tidy(EnvLog& log) {
  return log.damage.records == 0 && std::ranges::all_of(log.shadowed, EnvMakeGarbage) &&
         env_seal_torn_record(log);
}

/// Erases the section and writes the settings afresh. The copy in the file system holds them
/// meanwhile: a power cut leaves it to the next start, which writes them back.
bool compact(std::span<const EnvSetting> settings) {
  if (!env_copy_save(settings) || !env_rewrite(settings)) return false;
  // A copy that stays behind is only written back once more.
  return env_copy_remove();
}

/// A rewrite is the only repair that the boot loader can read past, as a length cannot be
/// programmed back once it is wrong.
bool compact_damaged(const EnvLog& log, std::span<const EnvSetting> settings) {
  if (log.damage.records == 0) return compact(settings);
  port::printf(
      "Env: %u damaged record(s), the first at offset 0x%04x, %u of them read whole; rewriting "
      "the section with the %u settings that could be read\n",
      log.damage.records, log.damage.address - GetEnvBaseAndSize().base, log.damage.read_whole,
      static_cast<unsigned>(settings.size()));
  const bool compacted = compact(settings);
  if (!compacted) port::printf("Env: the section could not be rewritten\n");
  return compacted;
}

/// Takes a setting off the list.
std::optional<EnvSetting> take(std::vector<EnvSetting>& settings, std::string_view name) {
  const auto found = std::ranges::find(settings, name, &EnvSetting::name);
  if (found == settings.end()) return std::nullopt;
  EnvSetting setting = std::move(*found);
  settings.erase(found);
  return setting;
}

bool fit_when_compacted(const std::vector<EnvSetting>& settings) {
  std::size_t units = 0;
  for (const EnvSetting& setting : settings) {
    const std::size_t size = env_record_size(setting.name, setting.value);
    if (size > kEnvLargestRecord) return false;
    units += size / kEnvUnit;
  }
  return units <= MaxEnvVarsNum;
}

constexpr int result(bool stored) {
  return stored ? 0 : kEnvNotStored;
}

int FormatEnvBlock() {
  const FlashLock lock;
  return env_rewrite({}) ? 1 : 0;
}

int EnvInit() {
  const FlashLock lock;
  count_units();
  return env_is_formatted() ? 1 : FormatEnvBlock();
}

}  // namespace

int sys_initenv() {
  FWBGet_flash_type();
  FMMInit();
  FMMConfigSections();
  count_units();
  return 1;
}

std::optional<EnvValue> sys_getenv(std::string_view name) {
  const FlashLock lock;
  std::array<char, EnvValue::capacity()> buffer{};
  return env_find_value(name, buffer);
}

int sys_setenv(std::string_view name, std::string_view value) {
  if (!may_change(name)) return kEnvRefused;
  value = up_to_nul(value);

  const FlashLock lock;
  EnvLog log = env_read_log();
  const bool in_order = tidy(log);
  const std::optional<EnvSetting> old = take(log.settings, name);
  if (old && old->value == value) return 0;

  log.settings.push_back({std::string(name), std::string(value)});
  if (!fit_when_compacted(log.settings)) {
    port::printf("Error: Out of Environment space\n");
    return kEnvNotStored;
  }
  if (!in_order || env_record_size(name, value) > GetEnvBaseAndSize().end() - log.end) {
    return result(compact_damaged(log, log.settings));
  }
  // A lookup takes the first live record, so the old value stands until it is made garbage.
  return result(env_append(log.end, name, value) && (!old || EnvMakeGarbage(old->block)));
}

int sys_unsetenv(std::string_view name) {
  if (!may_change(name)) return kEnvRefused;

  const FlashLock lock;
  EnvLog log = env_read_log();
  const bool in_order = tidy(log);
  const std::optional<EnvSetting> old = take(log.settings, name);
  if (!old) return kEnvRefused;
  return result(in_order ? EnvMakeGarbage(old->block) : compact_damaged(log, log.settings));
}

int sys_defragenv() {
  const FlashLock lock;
  const EnvLog log = env_read_log();
  return result(compact_damaged(log, log.settings));
}

void env_check_at_start() {
  const FlashLock lock;
  const EnvCopy copy = env_copy_load();
  if (copy.settings) {
    const std::vector<EnvSetting>& settings = *copy.settings;
    const EnvLog log = env_read_log();
    const bool whole = env_is_formatted() && log.damage.records == 0 &&
                       std::ranges::equal(log.settings, settings, [](const auto& a, const auto& b) {
                         return a.name == b.name && a.value == b.value;
                       });
    if (!whole) {
      port::printf(
          "Env: a rewrite of the section was cut short; writing back the %u settings kept in %s\n",
          static_cast<unsigned>(settings.size()), kEnvCopyPath);
      if (!env_rewrite(settings)) {
        port::printf("Env: the section could not be rewritten\n");
        return;
      }
    }
    if (!env_copy_remove()) port::printf("Env: %s could not be removed\n", kEnvCopyPath);
    return;
  }
  if (copy.damaged) {
    port::printf("Env: removed a damaged copy of the settings from %s\n", kEnvCopyPath);
    if (!env_copy_remove()) return;
  }
  const EnvLog log = env_read_log();
  if (log.damage.records != 0) compact_damaged(log, log.settings);
}

EnvValue env_text(std::string_view name, std::string_view when_absent) {
  return sys_getenv(name).value_or(when_absent);
}

int env_number(std::string_view name, int when_absent) {
  const auto value = sys_getenv(name);
  return value ? base::leading_number(*value) : when_absent;
}

std::optional<base::Ipv4Address> env_address(std::string_view name) {
  return base::Ipv4Address::parse(env_text(name));
}

bool env_equals(std::string_view name, std::string_view value) {
  const auto stored = sys_getenv(name);
  return stored && stored->view() == value;
}

int env_set_number(std::string_view name, int value) {
  return sys_setenv(name, base::FixedText<11>::format("%d", value));
}

int env_set_address(std::string_view name, base::Ipv4Address value) {
  return sys_setenv(name, value.text());
}

SHELL_ROUTINE(sys_setenv);
SHELL_ROUTINE(sys_unsetenv);
SHELL_ROUTINE(sys_defragenv);
SHELL_ROUTINE(EnvInit);
SHELL_ROUTINE(FormatEnvBlock);
SHELL_ROUTINE_AS(FormatEnv, FormatEnvBlock);

}  // namespace orv
