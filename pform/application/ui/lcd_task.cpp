// The LCD task's queue, timers and loop.
#include "pform/application/ui/lcd_task.h"

#include <utility>

#include "pform/application/network/upgrade/upgrade.h"
#include "pform/application/ui/lcd/activities.h"
#include "pform/application/ui/lcd_driver.h"
#include "pform/bsp/board_facts.h"
#include "pform/vxworks/mxp/src/message_ring.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

LcdControlBlock lcd_mcb;

namespace {

constexpr int kQueueDepth = 80;
constexpr mxp_events kQueueEvents = 5;

mxp_tcb* task = nullptr;
mxp_queue* queue = nullptr;
MessageRing<lcd_msg, kQueueDepth> ring;

constexpr std::pair<LcdTimer*, const char*> kTimers[] = {
    {&lcd_mcb.clock.timer, "LCD Timer"},
    {&lcd_mcb.duration.timer, "LCD Duration Timer"},
    {&lcd_mcb.volume.timer, "LCD Vol Timer"},
    {&lcd_mcb.ticker.timer, "LCD Spot Timer"},
};

void handle(const lcd_msg& message) {
  switch (message.type) {
    case LCD_MSG_CONTROL:
      if (!lcd_show_notice(message)) lcd_action_status(message);
      return;
    case LCD_MSG_COMMAND:
      return lcd_action_command(message.command, message.value);
    case LCD_MSG_DATA:
      return lcd_action_data(message.command, message.text);
    case LCD_MSG_CLOCK:
      return lcd_refresh_clock();
    case LCD_MSG_VOL_RESTORE:
      return lcd_end_volume_bar();
    case LCD_MSG_SPOT:
      return lcd_step_ticker();
    case LCD_MSG_IP_CHANGED:
      return lcd_show_address_change();
    case LCD_MSG_SPOT_CONTROL:
      return lcd_control_ticker(message.command, message.value);
    case LCD_UPGRADE:
      return lcd_show_upgrade(message.command, message.value);
    case LCD_MSG_DURATION:
      return lcd_count_duration();
    default:
      Xspy(lcd_mcb.spy, SPY_EVENT, "LCD: Unknown event");
  }
}

void run(mxp_word /*unused*/) {
  // The task is created before its queue, whose first post raises these bits.
  mxp_events events = 0;
  XevWait(kQueueEvents, MXP_WAIT_ANY, port::WAIT_FOREVER, &events);
  while (const auto message = receive_message<lcd_msg>(queue)) {
    if (!lcd_mcb.address_changed) handle(*message);
  }
}

void start() {
  if (const int rc = XtCreate({"LCD", 1, 8192}, run, 0, &task); rc != MXP_OK) {
    port::printf("LCD Task: Failed. rc = %d\n", rc);
  }
  port::printf("[BOOTMSG] LCD Task Configured.\n");
  if (const int rc = XqCreate({"LCDQ", kQueueDepth, task, kQueueEvents}, &queue); rc != MXP_OK) {
    port::printf("MAIN Queue Task: Failed. rc = %d\n", rc);
  }
  for (const auto& [timer, name] : kTimers) {
    const int rc =
        XtmrCreate(0, queue, reinterpret_cast<mxp_word>(&timer->message), &timer->handle);
    if (rc != MXP_OK) Xspy(lcd_mcb.spy, SPY_MAJOR, "%s: Failed. rc = %d", name, rc);
  }
}

void lcdtask_delete() {
  // A task that was deleted in the middle of drawing would keep the display locked for ever.
  const LcdLock lock;
  for (const auto& [timer, name] : kTimers) XtmrDelete(std::exchange(timer->handle, nullptr));
  XtDelete(std::exchange(task, nullptr));
  XqDelete(std::exchange(queue, nullptr));
  lcd_mcb.clock.running = lcd_mcb.duration.running = lcd_mcb.volume.shown = false;
}

/// Replaces a task that has fallen far behind.
void lcd_check_message() {
  int waiting = 0;
  if (queue == nullptr || XqInquiry(queue, &waiting) != MXP_OK || waiting <= kQueueDepth / 2)
    return;
  port::printf("Successful return. lcd count in the message = %d\n", waiting);
  lcdtask_delete();
  start();
}

void lcd_show_info() {
  constexpr const char* kFrame = "----------------------------------------\n";
  const auto& clock = lcd_mcb.clock;
  const LcdPosition duration = lcd_mcb.duration.position;
  port::console_write(kFrame);
  port::printf("Spy level         : %u\n", static_cast<unsigned>(XspyGetLevel(lcd_mcb.spy)));
  port::printf("Clock timer       : %s\n", clock.timer.handle != nullptr ? "created" : "none");
  port::printf("Time Get flag     : %s\n", clock.time_received ? "TRUE" : "FALSE");
  port::printf("Clock mode        : %s\n", clock.twenty_four_hours ? "24HOUR" : "12HOUR");
  port::printf("Date mode         : %d\n", clock.date_mode);
  port::printf("Duration position : (%u, %d)\n", duration.column, duration.line);
  port::printf("Date position     : (%u, %d)\n", clock.position.column, clock.position.line);
  port::printf("Phone id          : %s\n", lcd_mcb.phone_id.c_str());
  port::printf("Date data         : %s\n", clock.date.c_str());
  port::printf("Char data         : %s\n", lcd_mcb.last_char_text.c_str());
  port::printf("Two Char data     : %s\n", lcd_mcb.last_2char_text.c_str());
  port::console_write(kFrame);
}

}  // namespace

int lcdtask_create(std::uint32_t spy_level, std::string_view phone_id) {
  if (task != nullptr) return 1;
  lcd_mcb.spy = kv_spy_table_add_entry("LCD", spy_level);
  lcd_mcb.phone_id = phone_id;
  lcd_mcb.phone_id.push_back(':');
  lcd_forget_text();
  start();
  return 1;
}

int lcd_report_message(std::uint8_t type, std::uint8_t command, std::uint8_t value,
                       std::string_view text) {
  Xspy(lcd_mcb.spy, SPY_INFO, "[LCD]: event(%d), command(%d)", type, command);
  if (type == LCD_MSG_SPOT_ENABLE) {
    lcd_mcb.ticker.allowed = command != LCD_SPOT_FORBID;
    if (lcd_mcb.ticker.allowed) lcd_mcb.ticker.display_allowed = true;
    return 1;
  }
  if (queue == nullptr) return 0;

  const RingResult result = ring.post(queue, {type, command, value, text});
  if (result.outcome == RingResult::Outcome::refused) {
    port::printf("[%s]Queue error(rc=%d, count=%d)\n", __func__, result.rc, result.waiting);
  } else if (!result) {
    Xspy(lcd_mcb.spy, SPY_MAJOR, "[%s]XqPost Error!", __func__);
  }
  return result ? 1 : 0;
}

void lcdtimer_start(const LcdTimer& timer, int delay_ms, int period_ms) {
  if (XtmrStart(timer.handle, port::ms_to_ticks(delay_ms), port::ms_to_ticks(period_ms)) !=
      MXP_OK) {
    Xspy(lcd_mcb.spy, SPY_INFO, "%s Timer run Error", timer.name);
  }
}

void lcdtimer_abort(const LcdTimer& timer) {
  if (XtmrAbort(timer.handle) != MXP_OK)
    Xspy(lcd_mcb.spy, SPY_INFO, "%s Timeout Error", timer.name);
}

bool lcd_is_taken() {
  return upgrade_param.busy || BOOT_KEY != BOOT_KEY_NONE;
}

namespace {

/// The shell gives the command as the word of the message: for an upgrade progress its first byte
/// is the stage and its second the percentage, unless the value gives that.
int report_from_shell(std::uint8_t type, std::uint32_t command, std::uint8_t value,
                      std::optional<std::string_view> text) {
  constexpr unsigned kByte = 8;
  const auto first = static_cast<std::uint8_t>(command);
  if (type == LCD_UPGRADE && value == 0) value = static_cast<std::uint8_t>(command >> kByte);
  return lcd_report_message(type, first, value, text.value_or(""));
}

}  // namespace

SHELL_ROUTINE_AS(lcd_report_message, report_from_shell);
SHELL_ROUTINE(lcd_check_message);
SHELL_ROUTINE(lcd_show_info);

}  // namespace orv
