// Reading a process's clock and its memory map.
#include "lab/bench/usage.h"

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>

namespace lab::bench {
namespace {

Seconds time_of_process(int id) {
  clockid_t clock = 0;
  timespec time{};
  if (clock_getcpuclockid(id, &clock) != 0 || clock_gettime(clock, &time) != 0) {
    throw std::runtime_error("cannot read the processor time of process " + std::to_string(id));
  }
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

}  // namespace

Seconds processor_time(const Telephone& phone) {
  return time_of_process(phone.process_id());
}

Seconds processor_time(const Lab& lab) {
  Seconds total = time_of_process(getpid());
  for (const auto& phone : lab.telephones()) total += processor_time(*phone);
  return total;
}

std::size_t private_memory(const Telephone& phone) {
  const std::string path = "/proc/" + std::to_string(phone.process_id()) + "/smaps";
  std::ifstream map(path);
  if (!map) throw std::runtime_error("cannot read " + path);
  std::size_t kilobytes = 0;
  bool in_flash = false;
  // Each mapping has a line that ends in its file's name, and then lines of "Field: value".
  for (std::string word, rest; map >> word && std::getline(map, rest);) {
    if (!word.ends_with(':')) in_flash = rest.ends_with(phone.flash_file().filename().string());
    if (!in_flash && word.starts_with("Private_")) kilobytes += std::stoul(rest);
  }
  return kilobytes * 1024;
}

}  // namespace lab::bench
