// orv-image: packs and inspects upgrade images.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "host/loader/image_format.h"

namespace {

using host::ImageKind;

/// Far more than any section holds; it keeps a wrong file from filling the memory.
constexpr std::uintmax_t kLargestInput = 64U << 20U;

const std::map<std::string, ImageKind> kKinds = {
    {"app", ImageKind::application}, {"boot", ImageKind::boot}, {"dsp", ImageKind::dsp}};

struct Request {
  std::string kind;
  host::ImageLabel label;
  std::string input;
  std::string output;
};

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw std::runtime_error(path + ": " + error.message());
  if (size > kLargestInput) throw std::runtime_error(path + ": too big for an image");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(file), {}};
}

void write_file(const std::string& path, base::Bytes bytes) {
  std::ofstream file(path, std::ios::binary);
  if (!(file << base::as_text(bytes)).flush())
    throw std::runtime_error(path + ": cannot be written");
}

void pack(const Request& request) {
  const auto image = pack_image(kKinds.at(request.kind), request.label, read_file(request.input));
  const std::string fault = host::inspect_image(image).fault;
  if (!fault.empty()) throw std::runtime_error("a telephone would refuse this image: " + fault);
  write_file(request.output, image);
}

std::string printable(std::string text) {
  std::ranges::replace_if(
      text, [](char c) { return c < ' ' || c > '~'; }, '?');
  return text;
}

const char* name_of(std::optional<ImageKind> kind) {
  for (const auto& [name, known] : kKinds) {
    if (kind == known) return name.c_str();
  }
  return "unknown";
}

void print_report(const host::ImageReport& report, const host::ImageHeader& header) {
  std::printf("type             %s\n", name_of(report.kind));
  std::printf("version          %s\n", printable(report.label.version).c_str());
  std::printf("date             %s\n", printable(report.label.date).c_str());
  std::printf("code length      %u\n", header.code_length);
  std::printf("offset           %u\n", header.offset);
  std::printf("header checksum  0x%08X\n", header.header_sum);
  std::printf("code checksum    0x%08X\n", header.code_sum);
}

void inspect(const Request& request) {
  const std::vector<std::uint8_t> file = read_file(request.input);
  const auto expected =
      request.kind.empty() ? std::nullopt : std::optional(kKinds.at(request.kind));
  const host::ImageReport report = host::inspect_image(file, expected);
  if (report.header) print_report(report, *report.header);
  if (!report.fault.empty()) throw std::runtime_error(request.input + ": " + report.fault);
  std::puts("The image passes every check.");
}

void add_commands(CLI::App& app, Request& request) {
  CLI::App& packing = *app.add_subcommand("pack", "Wrap code as an upgrade image");
  packing.add_option("--type", request.kind, "What the code is")
      ->required()
      ->check(CLI::IsMember(kKinds));
  packing.add_option("--version", request.label.version, "Four digits: 0105 is V01.05")->required();
  packing.add_option("--date", request.label.date, "Ten characters: 2008-03-14")->required();
  packing.add_option("code", request.input, "The file of code")->required();
  packing.add_option("image", request.output, "The image to write")->required();
  packing.callback([&request] { pack(request); });

  CLI::App& inspecting =
      *app.add_subcommand("inspect", "Show an image, and the first check that it fails");
  inspecting.add_option("--type", request.kind, "What it is meant to be")
      ->check(CLI::IsMember(kKinds));
  inspecting.add_option("image", request.input, "The image to read")->required();
  inspecting.callback([&request] { inspect(request); });
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CLI::App app("Packs and inspects upgrade images of the ORV7700 desk telephone.", "orv-image");
    Request request;
    try {
      app.require_subcommand(1);
      add_commands(app, request);
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
      return app.exit(help);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "orv-image: %s\n", error.what());
    return 1;
  }
}
