// orv-lab: the world around a telephone, as a program.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>

#include "lab/bench/bench.h"
#include "lab/bench/figures.h"
#include "lab/bench/office.h"
#include "lab/desk.h"
#include "lab/lan_server.h"
#include "lab/panel/terminal.h"

namespace {

// The shared setup outlives this function. The options store into it while `parse` runs, and the
// copies of the pointer held by the lambdas keep it alive until then.
void add_desk(CLI::App& app) {
  const auto setup = std::make_shared<lab::DeskSetup>();
  // As a transform, this puts the listed spelling in place of the typed one: `--lcd kor` is stored
  // as KOR. Other words end the parse with an error.
  const auto one_of = [](std::vector<std::string> words) {
    return CLI::IsMember(std::move(words), CLI::ignore_case);
  };
  CLI::App& desk = *app.add_subcommand(
      "desk", "Two telephones and a call server. Without a terminal: one scripted call");
  desk.add_option_function<std::string>(
          "--dialect",
          [setup](const std::string& name) {
            // The transform below has run by now, so KP arrives as kp and one exact comparison is
            // enough. The other branch can only mean hxr.
            setup->server.dialect = name == "kp" ? lab::Dialect::kp : lab::Dialect::hxr;
          },
          "What the call server speaks")
      ->transform(one_of({"kp", "hxr"}));
  desk.add_option("--model", setup->model, "The model of both telephones")
      ->transform(one_of({"7750K", "7740K", "7730M"}));
  desk.add_option("--lcd", setup->lcd, "Their display: characters, or the Korean font")
      ->transform(one_of({"ENG", "KOR"}));
  desk.add_option("--hold", setup->hold, "Hold a boot key on 201 as it starts")
      ->transform(one_of({"diagnose", "setup", "linktest"}));
  desk.add_option("--audio", setup->audio, "An ALSA device, or none; by default the sound card");
  desk.add_option("--folder", setup->folder, "Where the flash files are kept");
  // Runs at the end of the parse, when the options are in the setup.
  desk.callback(
      [setup] { lab::Terminal::is_present() ? lab::open_desk(*setup) : lab::try_a_call(*setup); });
}

void add_panel(CLI::App& app) {
  CLI::App& panel = *app.add_subcommand("panel", "The front panel of a telephone started by hand");
  const CLI::Option* const socket =
      panel.add_option("SOCKET", "The path that it was given with --control")->required();
  // The subcommand owns the option, so the plain pointer lasts as long as this lambda. The path
  // can only be read here, after the parse; `required` ensures that there is one.
  panel.callback([socket] { lab::open_panel(socket->as<std::string>()); });
}

void add_server(CLI::App& app) {
  const auto setup = std::make_shared<lab::LanServerSetup>();
  CLI::App& server = *app.add_subcommand(
      "server", "The call server on a TAP device, for telephones on a LAN, until Ctrl-C");
  server
      .add_option_function<std::string>(
          "--lan",
          [setup](const std::string& cable) {
            // The prefix has 4 characters, so a size of 4 is an empty name. `tap:lab0` leaves
            // lab0, while `tap:` and `eth0` are refused.
            if (!cable.starts_with("tap:") || cable.size() == 4) {
              throw CLI::ValidationError("--lan", "must be tap:NAME, not " + cable);
            }
            setup->tap = cable.substr(4);
          },
          "The TAP device that leads to the telephones")
      ->type_name("tap:NAME")
      ->required();
  server
      .add_option_function<std::string>(
          "--address",
          [setup](const std::string& text) {
            const auto address = base::Ipv4Address::parse(text);
            // Text that is no address and the any-address are both refused: telephones could not
            // be sent to either.
            if (!address || address->is_any()) {
              throw CLI::ValidationError("--address", "must be an IPv4 address, not " + text);
            }
            setup->address = *address;
          },
          "The server's own address, which the telephones are given as SYSTEM_IP")
      ->type_name("A.B.C.D")
      ->default_str(std::string(setup->address.text().view()));
  // `default_str` changes only the help text. Without the option, the dialect that
  // `CallServerSetup` starts with stays in force, so the two must be kept in step.
  server
      .add_option_function<std::string>(
          "--dialect",
          [setup](const std::string& name) {
            setup->server.dialect = name == "hxr" ? lab::Dialect::hxr : lab::Dialect::kp;
          },
          "What it speaks")
      ->transform(CLI::IsMember({"kp", "hxr"}, CLI::ignore_case))
      ->default_str("kp");
  server.add_flag("--dhcp", setup->dhcp,
                  "Also lease .100 to .249 of its /24, naming itself as the call server");
  server.add_option("--tftp", setup->tftp, "Also serve the files of this folder by TFTP")
      ->type_name("FOLDER")
      ->check(CLI::ExistingDirectory);
  server.callback([setup] { lab::serve_lan(*setup); });
}

void add_bench(CLI::App& app) {
  const auto setup = std::make_shared<lab::bench::Setup>();
  // The allowed names come from the table of figures, so a new figure can be chosen without a
  // change here.
  std::vector<std::string> names;
  for (const auto& figure : lab::bench::figures()) names.emplace_back(figure.name);
  CLI::App& bench = *app.add_subcommand("bench", "Measures speed, cost and delays against goals");
  bench.add_option("--only", setup->only, "Measure one figure")->check(CLI::IsMember(names));
  bench.add_option("--telephones", setup->telephones, "How many make a crowd: an even number")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{2}, lab::bench::Office::kMostTelephones));
  bench.callback([setup] {
    // The range above lets odd numbers through, so 5 gets as far as this and is refused before
    // anything is measured.
    if (setup->telephones % 2 != 0) throw CLI::ValidationError("--telephones", "must be even");
    lab::bench::run(*setup);
  });
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CLI::App app("The lab of the ORV7700 desk telephone.", "orv-lab");
    // The app stands outside this inner block because the handler still needs it to print the
    // help.
    try {
      add_desk(app);
      add_panel(app);
      add_server(app);
      add_bench(app);
      // None is allowed too, so that a bare `orv-lab` reaches the throw below and gets the help
      // with exit code 0, as `--help` does, not an error.
      app.require_subcommand(0, 1);
      app.parse(argc, argv);
      if (app.get_subcommands().empty()) throw CLI::CallForHelp();
    } catch (const CLI::CallForHelp&) {
      std::fputs(app.help().c_str(), stdout);
    }
    return 0;
  } catch (const std::exception& error) {
    // The callbacks run inside `parse`, so this reports failures of the commands themselves as
    // well as wrong options.
    std::fprintf(stderr, "orv-lab: %s\n", error.what());
    return 1;
  }
}
