// orv-fuzz: libFuzzer on the target that --target=NAME chooses. Without one it lists them.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/target.h"

namespace {

tests::fuzz::Target* target = nullptr;

/// libFuzzer would watch the process's size from a second thread, and a copy that was forked while
/// that held a lock would wait for ever. It can still watch the size of each allocation.
void keep_to_one_thread(int& argc, char**& argv) {
  static char no_watch[] = "-rss_limit_mb=0";
  static char largest[] = "-malloc_limit_mb=64";
  static std::vector<char*> arguments(argv, argv + argc);
  arguments.insert(arguments.end(), {no_watch, largest, nullptr});
  argc += 2;
  argv = arguments.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr std::string_view kOption = "--target=";
  const auto& targets = tests::fuzz::targets();
  for (const std::string_view argument : std::span(*argv, *argc)) {
    if (!argument.starts_with(kOption)) continue;
    const auto found = targets.find(argument.substr(kOption.size()));
    if (found != targets.end()) target = found->second().release();
  }
  if (target == nullptr) {
    for (const auto& [name, make] : targets) std::printf("%s\n", name.data());
    std::exit(*argc == 1 ? EXIT_SUCCESS : EXIT_FAILURE);
  }
  keep_to_one_thread(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  target->try_input({data, size});
  return 0;
}
