// The table, a row as soon as it is measured.
#include "lab/bench/bench.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "lab/bench/figures.h"

namespace lab::bench {
namespace {

// The heading and the rows share this format, which keeps their columns in line.
constexpr const char* kRow = "%-7s %-49s %-20s %s\n";

std::string quantity(double value, std::string_view unit) {
  std::array<char, 32> number{};
  // Three significant digits below 1000, so 0.4567 gives "0.457". From there on whole numbers,
  // because "%.3g" would turn 1234 into "1.23e+03".
  std::snprintf(number.data(), number.size(), value < 1000 ? "%.3g " : "%.0f ", value);
  return number.data() + std::string(unit);
}

void print_row(const Figure& figure, double value) {
  const char* const sign = figure.bound == Figure::Bound::at_least ? ">= " : "<= ";
  const std::string goal = sign + quantity(figure.goal, figure.unit);
  const std::string measured =
      quantity(value, figure.unit) + (figure.is_met_by(value) ? "" : "  MISSED");
  std::printf(kRow, std::string(figure.name).c_str(), std::string(figure.what).c_str(),
              goal.c_str(), measured.c_str());
  // Output to a pipe or a file is buffered, and a finished row would otherwise wait there while
  // the next figure is measured.
  std::fflush(stdout);
}

}  // namespace

void run(const Setup& setup) {
  double load = 0;
  getloadavg(&load, 1);
  std::printf("A crowd is %zu telephones. The machine has %u cores, and a load of %.1f.\n\n",
              setup.telephones, std::thread::hardware_concurrency(), load);
  std::printf(kRow, "", "figure", "goal", "measured");
  for (const Figure& figure : figures()) {
    // A name that matches no figure leaves just the heading. When a measurement throws, the rows
    // before it are already out.
    if (setup.only.empty() || setup.only == figure.name) {
      print_row(figure, figure.measure(setup.telephones));
    }
  }
}

}  // namespace lab::bench
