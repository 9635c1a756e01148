// A profile: the parameters that the firmware sets as texts, and the settings that they come to.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "host/net/ppp/line.h"

namespace host::ppp {

class Profile {
 public:
  /// Returns false, and changes nothing, for an unknown parameter or a value that it cannot have.
  bool set(std::string_view parameter, std::string_view value);

  /// Empty when it was never set.
  [[nodiscard]] std::string text(std::string_view parameter) const;
  /// The components that were added by name.
  [[nodiscard]] const std::set<std::string, std::less<>>& components() const { return components_; }

  /// The accounts have their user names, and no passwords.
  [[nodiscard]] Settings settings() const;

 private:
  /// One end's side of a negotiated option.
  struct Terms {
    std::string value;
    std::string alternate;
    std::string least;
  };

  bool set_option(std::string_view parameter, std::string_view value);
  [[nodiscard]] Terms terms(std::string_view parameter, std::string_view side) const;
  [[nodiscard]] std::vector<Protocol> logins() const;

  std::set<std::string, std::less<>> components_;
  std::map<std::string, std::string, std::less<>> texts_;
  /// By parameter and side.
  std::map<std::pair<std::string, std::string>, Terms> options_;
};

}  // namespace host::ppp
