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
#include "lab/panel/terminal.h"

namespace {

void add_desk(CLI::App& app) {
  const auto setup = std::make_shared<lab::DeskSetup>();
  const auto one_of = [](std::vector<std::string> words) {
    return CLI::IsMember(std::move(words), CLI::ignore_case);
  };
  CLI::App& desk = *app.add_subcommand(
      "desk", "Two telephones and a call server. Without a terminal: one scripted call");
  desk.add_option_function<std::string>(
          "--dialect",
          [setup](const std::string& name) {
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
  desk.callback(
      [setup] { lab::Terminal::is_present() ? lab::open_desk(*setup) : lab::try_a_call(*setup); });
}

void add_panel(CLI::App& app) {
  CLI::App& panel = *app.add_subcommand("panel", "The front panel of a telephone started by hand");
  const CLI::Option* const socket =
      panel.add_option("SOCKET", "The path that it was given with --control")->required();
  panel.callback([socket] { lab::open_panel(socket->as<std::string>()); });
}

void add_bench(CLI::App& app) {
  const auto setup = std::make_shared<lab::bench::Setup>();
  std::vector<std::string> names;
  for (const auto& figure : lab::bench::figures()) names.emplace_back(figure.name);
  CLI::App& bench = *app.add_subcommand("bench", "Measures speed, cost and delays against goals");
  bench.add_option("--only", setup->only, "Measure one figure")->check(CLI::IsMember(names));
  bench.add_option("--telephones", setup->telephones, "How many make a crowd: an even number")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{2}, lab::bench::Office::kMostTelephones));
  bench.callback([setup] {
    if (setup->telephones % 2 != 0) throw CLI::ValidationError("--telephones", "must be even");
    lab::bench::run(*setup);
  });
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CLI::App app("The lab of the ORV7700 desk telephone.", "orv-lab");
    try {
      add_desk(app);
      add_panel(app);
      add_bench(app);
      app.require_subcommand(0, 1);
      app.parse(argc, argv);
      if (app.get_subcommands().empty()) throw CLI::CallForHelp();
    } catch (const CLI::CallForHelp&) {
      std::fputs(app.help().c_str(), stdout);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orv-lab: %s\n", error.what());
    return 1;
  }
}
