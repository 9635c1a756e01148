// The syntax of requests, of Basic logins and of forms.
#include "pform/application/network/web/request.h"

#include <cstdint>

namespace orv {
namespace {

using State = HttpRequest::State;
using Login = base::FixedText<63>;

constexpr std::size_t kLongestUrl = 199;
/// A form may also be typed by hand, with its fields on lines or between blanks.
constexpr std::string_view kFormSeparators = "& =\t\n";

/// The size of the head with the empty line that ends it. A line may end in a bare line feed.
std::optional<std::size_t> head_size(std::string_view received) {
  const std::size_t blank = std::min(received.find("\n\r\n"), received.find("\n\n"));
  if (blank == std::string_view::npos) return std::nullopt;
  return received.find('\n', blank + 1) + 1;
}

bool read_request_line(std::string_view line, HttpRequest& request) {
  request.method = base::take_field(line, ' ');
  std::string_view url = base::take_field(line, ' ');
  request.path = base::take_field(url, '?');
  return !request.method.empty() && !request.path.empty() && request.path.size() <= kLongestUrl;
}

/// Returns the length of the body, or nothing when the headers leave it in doubt.
std::optional<std::uint64_t> read_headers(std::string_view lines, HttpRequest& request) {
  std::optional<std::uint64_t> length;
  while (!lines.empty()) {
    std::string_view line = base::take_field(lines, '\n');
    const std::string_view name = base::take_field(line, ':');
    const std::string_view value = base::trim(line);
    if (base::equal_ignoring_case(name, "Authorization")) request.authorization = value;
    if (base::equal_ignoring_case(name, "Referer")) request.referer = value;
    if (base::equal_ignoring_case(name, "Transfer-Encoding")) return std::nullopt;
    if (base::equal_ignoring_case(name, "Content-Length")) {
      const auto stated = base::parse_number<std::uint64_t>(value);
      if (!stated || (length && length != stated)) return std::nullopt;
      length = stated;
    }
  }
  return length.value_or(0);
}

std::optional<Login> from_base64(std::string_view digits) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Login text;
  std::uint32_t bits = 0;
  unsigned count = 0;
  for (const char digit : digits.substr(0, digits.find_last_not_of('=') + 1)) {
    const std::size_t value = kDigits.find(digit);
    if (value == std::string_view::npos) return std::nullopt;
    bits = bits << 6U | static_cast<std::uint32_t>(value);
    count += 6;
    if (count < 8) continue;
    count -= 8;
    if (!text.push_back(static_cast<char>(bits >> count))) return std::nullopt;
  }
  return text;
}

/// The character of the escape that the text begins with. Only punctuation is unescaped.
std::optional<char> escaped_character(std::string_view text) {
  constexpr std::string_view kPunctuation = "~`!#$%^&()+=|\\{}[]:;\"'<,>?/-";
  if (!text.starts_with('%')) return std::nullopt;
  for (const char c : kPunctuation) {
    if (text.starts_with(base::FixedText<3>::format("%%%02X", static_cast<unsigned>(c)).view()))
      return c;
  }
  return std::nullopt;
}

FormValue trans_specialchars(std::string_view coded) {
  FormValue spaced;
  for (const char c : coded) spaced.push_back(c == '+' ? ' ' : c);
  std::string_view rest = base::trim(spaced);
  if (rest.empty()) return kVoidValue;
  FormValue value;
  while (!rest.empty()) {
    const std::optional<char> escaped = escaped_character(rest);
    value.push_back(escaped.value_or(rest.front()));
    rest.remove_prefix(escaped ? 3 : 1);
  }
  return value;
}

}  // namespace

HttpRequest read_http_request(std::string_view received) {
  HttpRequest request;
  const std::optional<std::size_t> size = head_size(received.substr(0, kLongestHttpHead));
  if (!size) {
    if (received.size() >= kLongestHttpHead) request.state = State::too_large;
    return request;
  }
  std::string_view head = received.substr(0, *size);
  const bool has_line = read_request_line(base::trim(base::take_field(head, '\n')), request);
  const std::optional<std::uint64_t> length = read_headers(head, request);
  if (!has_line || !length) {
    request.state = State::malformed;
  } else if (*length > kLongestHttpBody) {
    request.state = State::too_large;
  } else if (received.size() - *size >= *length) {
    request.body = received.substr(*size, static_cast<std::size_t>(*length));
    request.state = State::complete;
  }
  return request;
}

bool carries_login(std::string_view authorization, std::string_view name,
                   std::string_view password) {
  if (!base::equal_ignoring_case(base::take_field(authorization, ' '), "Basic")) return false;
  const std::optional<Login> login = from_base64(base::trim(authorization));
  if (!login) return false;
  std::string_view rest = *login;
  return !name.empty() && base::take_field(rest, ':') == name && rest == password;
}

std::optional<FormValue> form_value(std::string_view form, std::string_view name) {
  const auto next_token = [&form] {
    const std::string_view token = form.substr(0, form.find_first_of(kFormSeparators));
    form.remove_prefix(std::min(token.size() + 1, form.size()));
    return token;
  };
  std::optional<std::string_view> coded;
  while (!form.empty()) {
    if (base::equal_ignoring_case(next_token(), name)) coded = next_token();
  }
  if (!coded) return std::nullopt;
  return trans_specialchars(*coded);
}

}  // namespace orv
