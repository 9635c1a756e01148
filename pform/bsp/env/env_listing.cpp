// The shell's routines that show settings. They show no secret.
#include <string>

#include "pform/bsp/env/env_log.h"
#include "pform/bsp/env/secrets.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr std::size_t kNameColumn = 13;

std::vector<EnvSetting> shown_settings() {
  const FlashLock lock;
  std::vector<EnvSetting> settings = env_read_log().settings;
  for (EnvSetting& setting : settings) setting.value = env_masked(setting.name, setting.value);
  return settings;
}

std::string line_for(const EnvSetting& setting) {
  std::string line = setting.name;
  line.resize(std::max(line.size(), kNameColumn), ' ');
  return line + '\t' + setting.value;
}

std::optional<std::string> shown_value(std::string_view name) {
  for (const EnvSetting& setting : shown_settings()) {
    if (setting.name == name) return setting.value;
  }
  return std::nullopt;
}

/// The line of the setting with that number, counted from 0.
std::optional<std::string> get_envstring(std::size_t number) {
  const std::vector<EnvSetting> settings = shown_settings();
  if (number >= settings.size()) return std::nullopt;
  return line_for(settings[number]) + '\n';
}

void sh_printenv() {
  for (const EnvSetting& setting : shown_settings()) port::console_write('\n' + line_for(setting));
  port::console_write("\n");
}

void echo(std::optional<std::string_view> word) {
  if (word != "envlist") return sh_printenv();
  port::printf("Pre-defined Variable list:\n\n");
  for (const char* const name : env_predefined_names()) port::printf("%-13s\n", name);
}

}  // namespace

SHELL_ROUTINE_AS(sys_getenv, shown_value);
SHELL_ROUTINE(get_envstring);
SHELL_ROUTINE(sh_printenv);
SHELL_ROUTINE(echo);
SHELL_ROUTINE(IsPreDefinedVar);
SHELL_ROUTINE(GetPreDefinedVarName);

}  // namespace orv
