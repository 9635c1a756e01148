// The fixture of the tests that run whole telephones.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lab/lab.h"

namespace tests {

using namespace std::chrono_literals;

/// A test fails when one of its telephones crashes, or reports a sanitizer error or a bus error.
/// A test that fails prints the end of each console, and each display.
class SystemTest : public testing::Test {
 protected:
  explicit SystemTest(lab::LabSetup setup = {}) : lab(setup) {}

  /// Powers a telephone on. No time passes.
  lab::Telephone& start(const lab::TelephoneSetup& setup = {}) { return lab.add_telephone(setup); }

  /// Runs the lab until a line of the display holds the text.
  [[nodiscard]] bool comes_to_show(const lab::Telephone& phone, std::string_view text,
                                   lab::Time limit = 30s) {
    return lab.run_until([&] { return phone.shows(text); }, limit);
  }

  /// Runs the lab until the console holds the text.
  [[nodiscard]] bool comes_to_print(const lab::Telephone& phone, std::string_view text,
                                    lab::Time limit = 30s) {
    return lab.run_until([&] { return phone.has_printed(text); }, limit);
  }

  /// For a test that provokes one.
  void allow_bus_errors() { bus_errors_allowed_ = true; }

  void TearDown() override {
    for (const auto& phone : lab.telephones()) {
      phone->switch_off();
      EXPECT_EQ(phone->complaints(), "");
      EXPECT_TRUE(bus_errors_allowed_ || !reported_bus_error(*phone)) << "a bus error was reported";
    }
    if (!HasFailure()) return;
    for (const auto& phone : lab.telephones()) describe(*phone);
  }

  lab::Lab lab;

 private:
  static bool reported_bus_error(const lab::Telephone& phone) {
    return phone.has_printed("Bus error") || phone.has_printed("bus error");
  }

  void describe(const lab::Telephone& phone) const {
    constexpr std::size_t kShown = 6000;
    const std::string& console = phone.console();
    std::printf("---- %s at %lld ms\n%s\n", phone.flash_file().stem().c_str(),
                static_cast<long long>(lab.now().count()),
                console.c_str() + (console.size() - std::min(console.size(), kShown)));
    for (const std::string& line : phone.lcd()) std::printf("| %s\n", line.c_str());
  }

  bool bus_errors_allowed_ = false;
};

/// The settings of a telephone with a fixed address on a /24 network, whose gateway is host 1.
inline lab::Settings static_address(base::Ipv4Address address) {
  const base::Ipv4Address gateway((address.value & 0xFFFFFF00U) | 1U);
  // The interface is set up from its boot line, and not from IPA.
  const std::string line = std::string("host:file e=") + address.text().c_str() +
                           ":ffffff00 g=" + gateway.text().c_str();
  return {{"NETWORK_MODE", "STATIC"},          {"BLINE_ESWITCH", "esw(3,0)" + line},
          {"BLINE_MAC0", "cpmac(0,0)" + line}, {"IPA", address.text().c_str()},
          {"SUBNET_MASK", "255.255.255.0"},    {"IPA_GATEWAY", gateway.text().c_str()}};
}

}  // namespace tests
