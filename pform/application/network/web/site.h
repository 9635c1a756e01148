// What the web server answers. It knows no socket.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "pform/application/network/web/request.h"

namespace orv {

struct HttpAnswer {
  base::FixedText<255> head;
  base::Bytes body;  ///< Good until the next answer is made.
  /// The request carried a login that is wrong, so it may be a guess. Such an answer's body is
  /// constant, so it may be sent after others have been made.
  bool refuses_login = false;
};

/// Checks the login, applies a form, and makes the answer. One task only; it reads settings, so it
/// may wait for the flash.
HttpAnswer answer_http_request(const HttpRequest& request);

}  // namespace orv
