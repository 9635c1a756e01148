// The trace lines in what the console showed, each without its time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tests {

/// Each trace line "HH:MM:SS[mmm] : text\r\n" in `printed` gives its text.
inline std::vector<std::string> trace_lines(std::string_view printed) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; (at = printed.find(" : ", at)) != std::string_view::npos;) {
    const std::size_t end = printed.find("\r\n", at);
    lines.emplace_back(printed.substr(at + 3, end - at - 3));
    at = end;
  }
  return lines;
}

}  // namespace tests
