// The command line of a telephone.
#include "host/program/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <stdexcept>

#include "base/text.h"

namespace host {
namespace {

[[noreturn]] void refuse(const std::string& option, const std::string& wanted) {
  // A bad seed, for example, reads "--seed takes NUMBER".
  throw std::runtime_error(option + " takes " + wanted);
}

/// Adds an option whose text `take` either accepts or refuses.
void add_checked(CLI::App& app, const std::string& name, const std::string& form,
                 const std::string& help, const std::function<bool(const std::string&)>& take) {
  // The name, the form and the function are captured by copy, because the check runs during
  // parsing, after this function has returned. Whatever the function itself refers to must live
  // until then.
  const auto check = [=](const std::string& text) {
    if (!take(text)) refuse(name, form);
  };
  app.add_option_function<std::string>(name, check, help)->type_name(form);
}

void add_tap(CLI::App& app, const std::string& name, const std::string& help, std::string& device) {
  add_checked(app, name, "tap:NAME", help, [&device](std::string_view text) {
    // Taking the field leaves the rest in the text: "tap:tap0" gives "tap" and leaves "tap0" as
    // the device. "tap:" is refused for its empty name.
    const bool is_tap = base::take_field(text, ':') == "tap";
    device = text;
    return is_tap && !device.empty();
  });
}

void describe_start(CLI::App& app, Options& options) {
  app.add_option("--flash", options.flash,
                 "The 4 MB flash; made with the factory content if missing")
      ->type_name("FILE")
      ->required();
  const auto take_settings = [&options](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      // The first equals sign divides the text, so "A=B=C" sets A to "B=C", and "A=" sets an empty
      // value. "=B" and a text without the sign are refused.
      const std::size_t equals = text.find('=');
      if (equals == 0 || equals == std::string::npos) refuse("--set", "KEY=VALUE");
      options.settings.push_back({text.substr(0, equals), text.substr(equals + 1)});
    }
  };
  // Each --set takes one text and may be repeated. Without the ban on extra arguments, words that
  // follow the first would be taken as settings too.
  app.add_option_function<std::vector<std::string>>("--set", take_settings,
                                                    "Write a setting before the first start")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  add_checked(app, "--hold", "diagnose|setup|linktest", "Hold a boot key at the first power-on",
              [&options](const std::string& name) {
                // None stands for an unknown name here, so holding no key is expressed by leaving
                // the option out.
                options.hold = boot_key_named(name).value_or(BootKey::none);
                return options.hold != BootKey::none;
              });
  app.add_flag("--no-login", options.no_login, "The console shell asks for no login");
}

void describe_control(CLI::App& app, Options& options) {
  app.add_option("--control", options.control, "Listen for control requests on this Unix socket")
      ->type_name("PATH");
  add_checked(app, "--clock", "real|manual", "Follow the wall clock, or move only on request",
              [&options](const std::string& name) {
                // Any other word is stored as the real clock for a moment, but the next line
                // refuses it and parsing ends with an exception.
                options.clock = name == "manual" ? ClockKind::manual : ClockKind::real;
                return name == "manual" || name == "real";
              });
  add_checked(app, "--seed", "NUMBER", "Make all random numbers repeatable, keys included",
              [&options](const std::string& text) {
                // The seed stays empty when the option is not given, which is distinct from a seed
                // of 0.
                options.seed = base::parse_number<std::uint64_t>(text);
                return options.seed.has_value();
              });
}

// Only names are stored here. The files and devices behind them are opened later, when
// make_devices builds the board.
void describe_cables(CLI::App& app, Options& options) {
  add_tap(app, "--lan", "Cable the LAN port to a TAP device", options.lan_tap);
  add_tap(app, "--pc", "Cable the PC port to a TAP device", options.pc_tap);
  app.add_option("--pcap", options.pcap, "Record every frame on the LAN port")->type_name("FILE");
  app.add_option("--mic", options.mic, "The microphone, looped: 8 kHz mono 16-bit")
      ->type_name("FILE.wav");
  app.add_option("--earpiece", options.earpiece, "Record all that the telephone plays")
      ->type_name("FILE.wav");
  app.add_option("--audio", options.audio, "An ALSA device as microphone and earpiece")
      ->type_name("DEVICE");
}

}  // namespace

// An empty result means that the help was printed and there is nothing to start. Everything that
// is refused leaves as an exception.
std::optional<Options> parse_options(std::string_view image, int argc, const char* const* argv) {
  Options options;
  CLI::App app(
      "The " + std::string(image) + " desk telephone. Its console is standard input and output.",
      program_name(image));
  // The callbacks hold references to this local object, so it must be parsed into before the
  // function returns it.
  describe_start(app, options);
  describe_control(app, options);
  describe_cables(app, options);
  try {
    // With "--flsh x" the parser first reports that --flash is missing. The words left over show
    // that an option was misspelt, so the handler below names those instead.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return std::nullopt;
  } catch (const CLI::RequiredError&) {
    // A misspelt option is the likelier mistake, and the more useful one to hear of.
    if (app.remaining_size() > 0) throw CLI::ExtrasError(app.remaining());
    // Nothing was left over, so the required option really is absent and the parser's own error
    // stands.
    throw;
  }
  // This waits until parsing is over because the two options may come in either order. Only a run
  // request moves the manual clock, and such a request needs the socket.
  if (options.clock == ClockKind::manual && options.control.empty()) {
    throw std::runtime_error("--clock manual needs --control, or time would never move");
  }
  return options;
}

std::string program_name(std::string_view image) {
  std::string name(image);
  // "ORV7750K" becomes "orv7750k".
  std::ranges::transform(name, name.begin(), base::to_lower);
  return name;
}

std::optional<BootKey> boot_key_named(std::string_view name) {
  // The match is exact, so "Setup" with a capital names no key.
  if (name == "diagnose") return BootKey::diagnose;
  if (name == "setup") return BootKey::setup;
  if (name == "linktest") return BootKey::linktest;
  return std::nullopt;
}

}  // namespace host
