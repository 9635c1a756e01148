// Reading an HTTP request, its login and its form.
//
// Nothing here has state or calls the platform.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace orv {

inline constexpr std::size_t kLongestHttpHead = 8192;
inline constexpr std::size_t kLongestHttpBody = 8192;

/// The texts point into what was received. A header that did not come is empty.
struct HttpRequest {
  enum class State { incomplete, complete, malformed, too_large };

  State state = State::incomplete;
  std::string_view method;
  std::string_view path;  ///< Without the query.
  std::string_view authorization;
  std::string_view referer;
  std::string_view body;
};

/// Takes all that a connection has brought so far. Never `incomplete` once that is as long as the
/// longest head and the longest body together.
HttpRequest read_http_request(std::string_view received);

/// Whether an Authorization header carries this login, by the Basic scheme (RFC 7617).
bool carries_login(std::string_view authorization, std::string_view name,
                   std::string_view password);

using FormValue = base::FixedText<255>;
/// Stands for a field that was submitted empty.
inline constexpr std::string_view kVoidValue = "_void_";

/// The decoded value of the last field of that name, in any case; nothing when there is none. A
/// form's names and values are separated by "&", "=", blanks, tabs and line feeds alike.
std::optional<FormValue> form_value(std::string_view form, std::string_view name);

}  // namespace orv
