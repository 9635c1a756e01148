// A child process of the lab.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lab {

/// The file of one of the project's programs, which all stand beside the running one.
std::filesystem::path program_path(const std::string& name);

/// It has no input, its output is dropped, and it dies with its parent.
class Process {
 public:
  /// Its standard error goes to the file `errors`.
  Process(const std::vector<std::string>& command, const std::filesystem::path& errors);
  ~Process() { finish(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  [[nodiscard]] int id() const { return id_; }
  bool has_ended();

  /// Asks it to end, and kills it if it will not. Says how it ended, unless that was well.
  std::string finish();

 private:
  int id_;
  std::optional<int> status_;
};

}  // namespace lab
