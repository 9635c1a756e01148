// orv-fuzz: libFuzzer on the target that --target=NAME chooses. Without one it lists them.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/target.h"

namespace {

tests::fuzz::Target* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(const int* argc, char*** argv) {
  constexpr std::string_view kOption = "--target=";
  const auto& targets = tests::fuzz::targets();
  for (const std::string_view argument : std::span(*argv, *argc)) {
    if (!argument.starts_with(kOption)) continue;
    const auto found = targets.find(argument.substr(kOption.size()));
    if (found != targets.end()) target = found->second().release();
  }
  if (target != nullptr) return 0;
  for (const auto& [name, make] : targets) std::printf("%s\n", name.data());
  std::exit(*argc == 1 ? EXIT_SUCCESS : EXIT_FAILURE);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  target->try_input({data, size});
  return 0;
}
