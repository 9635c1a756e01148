// The models and displays to run a test on, and a person who works their menus.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {

struct Variant {
  std::string model;
  /// LCD_TYPE
  std::string lcd = "ENG";

  [[nodiscard]] bool is_7730m() const { return model == "7730M"; }
  [[nodiscard]] int function_keys() const { return is_7730m() ? 7 : model == "7740K" ? 14 : 21; }

  [[nodiscard]] lab::TelephoneSetup setup(std::string hold = {},
                                          lab::Settings settings = {}) const {
    settings.insert({{"BOARD_TYPE", model}, {"LCD_TYPE", lcd}});
    return {.image = is_7730m() ? "orv7730m" : "orv7750k",
            .settings = std::move(settings),
            .hold = std::move(hold)};
  }

  friend std::ostream& operator<<(std::ostream& out, const Variant& variant) {
    return out << variant.model << '_' << variant.lcd;
  }
};

inline const auto kEveryModel =
    testing::Values(Variant{"7750K"}, Variant{"7740K", "KOR"}, Variant{"7730M"});
inline const auto kBothDisplays = testing::Values(Variant{"7750K"}, Variant{"7750K", "KOR"});

/// "F01" for 1.
inline std::string function_key(int number) {
  return (number < 10 ? "F0" : "F") + std::to_string(number);
}

/// A setting as the shell gives it; or a secret, which the shell masks, as its last record in the
/// flash holds it.
inline std::optional<std::string> stored(lab::Telephone& phone, const std::string& name) {
  const std::optional<std::string> value = phone.setting(name);
  if (value != "********") return value;
  const std::string section = flash_of(phone, {0x3D'0000, 0x1'0000});
  return section.c_str() + section.rfind(name + '\0') + name.size() + 1;
}

/// On the font LCD, what a register was set to last; for the address, where the next cell goes.
inline int font_register(lab::Telephone& phone, int which) {
  phone.shell("KPLCD_InstRegWrite " + std::to_string(which));
  const std::string read = phone.shell("KPLCD_Read_Data");
  return std::stoi(read.substr(read.find("value = ") + 8));
}

/// The same key so many times, as words for `MenuUser::press`.
inline std::string times(int count, const std::string& key) {
  std::string words;
  for (int i = 0; i < count; ++i) words += key + ' ';
  return words;
}

/// It names keys as the 7750K has them, and on a 7730M takes the key with the same role.
class MenuUser {
 public:
  MenuUser(lab::Lab& lab, lab::Telephone& phone, Variant variant)
      : lab_(lab), phone_(phone), variant_(std::move(variant)) {}

  lab::Telephone* operator->() const { return &phone_; }
  lab::Telephone& operator*() const { return phone_; }

  /// Words are keys. A word of digits and dots is typed, with the star key for a dot.
  void press(const std::string& words) const {
    std::istringstream stream(words);
    for (std::string word; stream >> word;) {
      if (word.find_first_not_of("0123456789.*#") != std::string::npos) {
        tap(word);
      } else {
        for (const char c : word) tap({c == '.' ? '*' : c});
      }
    }
  }

  /// Empties an input line that is not empty, by holding the cancel key.
  void clear_line() const { tap("CANCEL", 1200ms); }

  /// Replaces an entry's value, and confirms.
  void enter(const std::string& words) const {
    if (!phone_.lcd()[1].empty()) clear_line();
    press(words + " OK");
  }

  /// Whether the display holds exactly these lines, as far as it is wide enough.
  [[nodiscard]] testing::AssertionResult sees(const std::string& first,
                                              const std::string& second = {}) const {
    if (phone_.lcd() == lab::Screen{visible(first), visible(second)}) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "it shows " << testing::PrintToString(phone_.lcd());
  }

  /// What fits on a line of a boot menu.
  [[nodiscard]] std::string visible(std::string text) const {
    text = text.substr(0, variant_.lcd == "KOR" ? 32 : 24);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

 private:
  void tap(const std::string& key, lab::Time held = 100ms) const {
    static const std::map<std::string, std::string> kOn7730m{{"OK", "SPEAKER"}, {"UP", "VOL+"},
                                                             {"DOWN", "VOL-"},  {"CANCEL", "HOLD"},
                                                             {"LEFT", "HOLD"},  {"RIGHT", "#"}};
    phone_.press(variant_.is_7730m() && kOn7730m.contains(key) ? kOn7730m.at(key) : key, held);
    // The boot menus rest for 100 ms after a release.
    lab_.run(60ms);
  }

  lab::Lab& lab_;
  lab::Telephone& phone_;
  Variant variant_;
};

class MenuTest : public WithCallServer {
 protected:
  /// Powers a telephone on with a boot key held, and waits until its menu takes keys.
  MenuUser boot(const Variant& variant, const lab::TelephoneSetup& setup) {
    lab::Telephone& phone = start(setup);
    wait_for_menu(phone);
    return {lab, phone, variant};
  }

  MenuUser boot_setup_menu(const Variant& variant, lab::Settings settings = {}) {
    return boot(variant, variant.setup("setup", std::move(settings)));
  }

  void wait_for_menu(lab::Telephone& phone) {
    if (!comes_to_print(phone, "BOOT MENU RUNNING")) throw std::runtime_error("no menu came");
    lab.run(4s);
  }
};

}  // namespace tests
