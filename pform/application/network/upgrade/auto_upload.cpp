// The auto-upload server's dialogue: login, model, version, transfer and reset, in that order.
#include "pform/application/network/upgrade/auto_upload.h"

#include "pform/application/core/reboot.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/network/upgrade/upgrade_claim.h"
#include "pform/application/network/upgrade/upload_connection.h"
#include "pform/bsp/env/secrets.h"
#include "pform/models/model.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

constexpr mxp_task_attr kServerTask{"UPLT", 25, 16384};
constexpr int kRestartPriority = 1;
constexpr std::size_t kRestartStack = 8000;
constexpr int kLoginTries = 3;
/// A wrong login is answered this much later, so that passwords cannot be guessed at speed. The
/// server takes one client at a time, so no one else is kept waiting by it.
constexpr int kWrongLoginDelayMs = 1000;
/// A chip reset would take the last reply with it, if that had not left yet.
constexpr int kLastReplyMs = 100;

using Reply = base::FixedText<80>;

/// Going back to `wait_connect` ends a dialogue.
enum class State { idle, wait_connect, check_login, model, version, upgrading, reset };

State UpldCurrState = State::idle;

void restart_upld() {
  port::taskDelay(port::ms_to_ticks(5000));
  autoUpload_init(SPY_INFO);
}

int restart_upld_task() {
  const port::TaskId task =
      port::taskSpawn("restart_upld", kRestartPriority, kRestartStack, restart_upld);
  if (task != port::TaskId::none) return 0;
  port::printf("[TASKMSG]UPLD: Can not create restart_upld task.\n");
  return -1;
}

/// The next line, if it begins with the word.
std::optional<UploadLine> expect(std::string_view word) {
  const std::optional<UploadLine> line = getString_from_client();
  return line && line->view().starts_with(word) ? line : std::nullopt;
}

State reply_then(std::string_view reply, State next) {
  return send_to_client(reply) ? next : State::wait_connect;
}

std::optional<UploadLine> ask(std::string_view prompt) {
  return send_to_client(prompt) ? getString_from_client(LineTrace::masked) : std::nullopt;
}

/// "PgmTran [mode] server [direction] source destination". The transfer is always a binary get.
struct TransferCommand {
  const char* mode = "binary";
  const char* direction = "get";
  UploadLine server;
  UploadLine source;
  UploadLine destination;
};

TransferCommand parse_transfer(std::string_view rest) {
  std::string_view word;
  const auto advance = [&] {
    const std::string_view taken = word;
    rest = base::trim(rest);
    word = base::take_field(rest, ' ');
    return taken;
  };
  const auto has = [&word](std::string_view part) {
    return word.find(part) != std::string_view::npos;
  };

  TransferCommand command;
  advance();
  advance();
  if (has("-i") || has("-a")) {
    if (!has("-i")) command.mode = "ascii";
    advance();
  }
  command.server = advance();
  if (has("get") || has("put")) {
    if (!has("get")) command.direction = "put";
    advance();
  }
  command.source = advance();
  command.destination = advance();
  return command;
}

void trace_transfer(const TransferCommand& command) {
  constexpr const char* kRule = "UPLD: --------------------------------";
  Xspy(upld_spy_key, SPY_EVENT, kRule);
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: Upgrade Parameters");
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: TRANSFER MODE : %s", command.mode);
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: SERVER ADDRESS: %s", command.server.c_str());
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: DIRECTION     : %s", command.direction);
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: SOURCE FILE   : %s", command.source.c_str());
  Xspy(upld_spy_key, SPY_EVENT, "UPLD: DEST FILE     : %s", command.destination.c_str());
  Xspy(upld_spy_key, SPY_EVENT, kRule);
}

/// A tool that offers the 7730M's image to another model is given that model's own.
std::string_view file_for_this_model(std::string_view requested) {
  const char* const own = model().upload_in_place_of_7730m;
  return own != nullptr && base::equal_ignoring_case(requested, "ORV7730M.gz") ? own : requested;
}

State UPLD_idle() {
  if (upldSocketInit()) return State::wait_connect;
  Xspy(upld_spy_key, SPY_MINOR, "UPLD: SOCKET ERROR - REINIT TASK");
  restart_upld_task();
  XtDelete(nullptr);
  return State::idle;
}

State UPLD_waitConnect() {
  if (accept_upload_client()) return State::check_login;
  Xspy(upld_spy_key, SPY_MINOR, "UPLD: accept failed");
  return State::idle;
}

State UPLD_checkLogin() {
  for (int tries = 0; tries < kLoginTries; ++tries) {
    const auto user = ask("\n\rUser:");
    const auto password = user ? ask("\n\rPassword:") : std::nullopt;
    if (!password) return State::wait_connect;
    if (env_secret(Secret::UPLD_USER) == user->view() &&
        env_secret(Secret::UPLD_PASS) == password->view()) {
      return reply_then("230 Logged in.\n\r", State::model);
    }
    port::taskDelay(port::ms_to_ticks(kWrongLoginDelayMs));
    if (!send_to_client("420 Login incorrect.\n\r")) return State::wait_connect;
  }
  return reply_then("530 Login failed.\n\r", State::wait_connect);
}

State UPLD_reqModel() {
  if (!expect("Model")) return State::wait_connect;
  return reply_then(Reply::format("215 %s \n\r", model().name), State::version);
}

State UPLD_reqPgmver() {
  if (!expect("PgmVer")) return State::wait_connect;
  const bool first_bank = env_equals("IMAGE_INDEX", "1");
  const int version = env_number(first_bank ? "IMAGE1_VER" : "IMAGE2_VER");
  const EnvValue date = env_text(first_bank ? "IMAGE1_DATE" : "IMAGE2_DATE");
  return reply_then(
      Reply::format("211 V%02d.%02d [%.40s] \n\r", version / 100, version % 100, date.c_str()),
      State::upgrading);
}

State UPLD_upgrading() {
  const std::optional<UploadLine> line = expect("PgmTran");
  if (!line) return State::wait_connect;
  port::printf("UPLD_upgrading = %s\n", line->c_str());
  const TransferCommand command = parse_transfer(*line);
  trace_transfer(command);

  KPLCD_Upgrade(UpgradeStage::start, 0);
  if (!send_to_client("125 Transfer Starting\n\r")) return State::wait_connect;
  const UpgradeClaim claim;
  if (!claim.granted()) return State::reset;

  if (upgrade_by_tftp(ImageType::application, command.server, file_for_this_model(command.source),
                      {.auto_upload = true}) == 0) {
    return reply_then("500 Transfer Fail\n\r", State::reset);
  }
  KPLCD_Upgrade(UpgradeStage::finished, 0);
  return reply_then("250 Transfer Completed\n\r", State::reset);
}

State UPLD_pgmReset() {
  if (!expect("PgmReset") || !send_to_client("200 Command Okay.\n\r")) return State::wait_connect;
  port::taskDelay(port::ms_to_ticks(kLastReplyMs));
  reset_reason("Auto Uploader");
}

struct StateRow {
  const char* name;
  State (*routine)();
};

/// In the order of `State`.
constexpr StateRow Fsm[] = {
    {"UPLD_idle", UPLD_idle},
    {"UPLD_waitConnect", UPLD_waitConnect},
    {"UPLD_checkLogin", UPLD_checkLogin},
    {"UPLD_reqModel", UPLD_reqModel},
    {"UPLD_reqPgmver", UPLD_reqPgmver},
    {"UPLD_upgrading", UPLD_upgrading},
    {"UPLD_pgmReset", UPLD_pgmReset},
};

[[noreturn]] void UPLD_task(mxp_word /*unused*/) {
  UpldCurrState = State::idle;
  for (;;) {
    const StateRow& row = Fsm[static_cast<std::size_t>(UpldCurrState)];
    Xspy(upld_spy_key, SPY_EVENT, "UPLD: #################### %s()", row.name);
    UpldCurrState = row.routine();
    if (UpldCurrState == State::idle) Xspy(upld_spy_key, SPY_EVENT, "UPLD: Going Idle");
  }
}

State get_current_upld_status() {
  return UpldCurrState;
}

}  // namespace

int autoUpload_init(std::uint32_t trace_level) {
  upld_spy_key = kv_spy_table_add_entry("UPLD", trace_level);
  mxp_tcb* task = nullptr;
  if (XtCreate(kServerTask, UPLD_task, 0, &task) != MXP_OK) {
    Xspy(upld_spy_key, SPY_MINOR, "UPLD: Error creating UPLD Task");
    return 0;
  }
  port::printf("[BOOTMSG] UPLD: AutoUploaer Enabled and Initialized\n");
  return 1;
}

void UPLD_upgrading_status(int percent) {
  send_to_client(Reply::format("110 Progress: %d%%\n\r", percent));
}

SHELL_ROUTINE(get_current_upld_status);

}  // namespace orv
