// The auto-upload server's sockets: one listener, one client, and lines from that client.
//
// For the task "UPLT" only.
#pragma once

#include <optional>
#include <string_view>

#include "base/text.h"
#include "pform/vxworks/mxp/src/xspy.h"

namespace orv {

/// The trace key "UPLD".
extern SpyKey upld_spy_key;

/// Closes both sockets and listens afresh. A failure is logged.
[[nodiscard]] bool upldSocketInit();

/// Closes the last client's connection and waits for the next client.
[[nodiscard]] bool accept_upload_client();

bool send_to_client(std::string_view text);

using UploadLine = base::FixedText<127>;
enum class LineTrace { shown, masked };

/// Waits for a line that is not empty, and keeps its first printable characters. Returns nothing
/// when the connection has ended, as it does when the line takes more than 30 s.
std::optional<UploadLine> getString_from_client(LineTrace trace = LineTrace::shown);

}  // namespace orv
