// Who may ask, the files that there are, and the head of each answer.
#include "pform/application/network/web/site.h"

#include "pform/application/network/web/content.h"
#include "pform/application/network/web/pages.h"
#include "pform/bsp/config_record.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/status.h"

namespace orv {
namespace {

struct File {
  std::string_view name;
  const char* type;
  const base::Bytes& content;
  void (*fill)(base::ByteWriter& out, std::string_view page) = nullptr;
};

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr File g_HTMLFiles[] = {
    {"index.html", kHtml, html_index, changeHTML_index},
    {"gain.html", kHtml, html_gain, changeHTML_gain},
    {"images/background.gif", "image/gif", image_background},
    {"images/title.gif", "image/gif", image_title},
    {"images/top.jpg", "image/jpeg", image_top},
};

constexpr std::size_t kLongestPage = 32 * 1024;
std::array<std::uint8_t, kLongestPage> page_buffer;

/// The form that was submitted last.
base::FixedText<kLongestHttpBody> g_HTMLData;

/// Reports a failure on the console, with the system's last error number.
void errorMsg(const char* text) {
  port::printf("ERROR: %s, errno 0x%x\n", text, static_cast<unsigned>(port::errnoGet()));
}

HttpAnswer answer(const char* status, const char* type, base::Bytes body, const char* header = "") {
  return {decltype(HttpAnswer::head)::format(
              "HTTP/1.0 %s\r\nMIME-Version: 1.0\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n%s\r\n",
              status, type, body.size(), header),
          body};
}

HttpAnswer refusal(const char* status, std::string_view text, const char* header = "") {
  return answer(status, "text/plain", base::as_bytes(text), header);
}

bool is_logged_in(const HttpRequest& request) {
  const auto matches = [&](const WebAccount& account) {
    return carries_login(request.authorization, account.name, account.password);
  };
  return matches(gw_config_record.web_admin) || matches(gw_config_record.web_user);
}

/// The page that a form came from says which form it is.
void vhttpGetDataFromWeb(const HttpRequest& request) {
  g_HTMLData = request.body;
  if (request.referer.starts_with("http://") &&
      request.referer.find("gain.html") != std::string_view::npos) {
    POST_gain(g_HTMLData);
  }
}

HttpAnswer serve(const File& file) {
  if (file.fill == nullptr) return answer("200 OK", file.type, file.content);
  base::ByteWriter out(page_buffer);
  file.fill(out, base::as_text(file.content));
  if (!out.ok()) return refusal("500 Internal Server Error", "500 The page is too long.\n");
  return answer("200 OK", file.type, out.written());
}

HttpAnswer vhttpProcessURL(std::string_view path) {
  std::string_view name = path.substr(path.starts_with('/') ? 1 : 0);
  if (name.find('.') == std::string_view::npos) name = "index.html";
  for (const File& file : g_HTMLFiles) {
    if (base::equal_ignoring_case(name, file.name)) return serve(file);
  }
  if (name.ends_with(".html")) errorMsg("can't open HTML file");
  base::ByteWriter out(page_buffer);
  out.text("404 Unknown URL\n404 ").text(path).text("\n");
  return refusal("404 Not Found", base::as_text(out.written()));
}

std::optional<FormValue> vhttpGetDataWithName(std::string_view name) {
  if (base::equal_ignoring_case(name, "network_pppoe_password")) return std::nullopt;
  return form_value(g_HTMLData, name);
}

}  // namespace

HttpAnswer answer_http_request(const HttpRequest& request) {
  if (request.state == HttpRequest::State::too_large) {
    return refusal("413 Content Too Large", "413 The request is too long.\n");
  }
  if (request.state != HttpRequest::State::complete) {
    return refusal("400 Bad Request", "400 The request cannot be read.\n");
  }
  if (!is_logged_in(request)) {
    HttpAnswer challenge = refusal("401 Unauthorized", "401 Please log in.\n",
                                   "WWW-Authenticate: Basic realm=\"ORV-7700\"\r\n");
    challenge.refuses_login = !request.authorization.empty();
    return challenge;
  }
  const auto is = [&](std::string_view method) {
    return base::equal_ignoring_case(request.method, method);
  };
  if (is("POST")) {
    vhttpGetDataFromWeb(request);
  } else if (!is("GET") && !is("PUT")) {
    return refusal("501 Not Implemented", "501 Invalid Method.  Expecting GET or PUT or POST.\n");
  }
  return vhttpProcessURL(request.path);
}

SHELL_ROUTINE(vhttpGetDataWithName);

}  // namespace orv
