// A telephone as a Linux program.
#include <cstdio>
#include <exception>

#include "host/program/options.h"
#include "host/program/program.h"
#include "port/entry.h"

int main(int argc, char** argv) {
  try {
    if (const auto options = host::parse_options(port::kImage.name, argc, argv)) {
      host::run_telephone(port::kImage, *options, argv);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", host::program_name(port::kImage.name).c_str(), error.what());
    return 1;
  }
}
