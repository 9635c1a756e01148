// What a telephone holds, for tests which show that it holds no more after hard use.
#pragma once

#include <filesystem>
#include <iterator>
#include <string>

#include "lab/telephone.h"

namespace tests {

struct Resources {
  /// The counts of its sockets, tasks, semaphores, queues, timers and Linux descriptors.
  std::string objects;
  /// Bytes in use. It stays 0 under AddressSanitizer, which has a heap of its own.
  long heap = 0;
};

/// The C library would otherwise count the blocks in its cache as in use.
inline void count_heap_exactly(lab::TelephoneSetup& setup) {
  setup.launcher = {"env", "GLIBC_TUNABLES=glibc.malloc.tcache_count=0"};
}

/// Asks the shell, so it runs the lab.
inline Resources resources_of(lab::Telephone& phone) {
  const std::string sockets = phone.shell("socketShow");
  const std::string kernel = phone.shell("resourceShow");
  const std::size_t heap = kernel.find("heap ");
  const std::filesystem::directory_iterator open("/proc/" + std::to_string(phone.process_id()) +
                                                 "/fd");
  const auto descriptors = std::distance(open, {});
  return {sockets + kernel.substr(0, heap) + "descriptors " + std::to_string(descriptors),
          std::stol(kernel.substr(heap + 5))};
}

}  // namespace tests
