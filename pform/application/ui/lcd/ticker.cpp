// The news ticker, which scrolls the call server's news through one line from the right.
#include "pform/application/signalling/spot_news.h"
#include "pform/application/ui/lcd/activities.h"
#include "pform/application/ui/lcd/font.h"
#include "pform/application/ui/lcd_driver.h"

namespace orv {

bool spot_enable_flag = false;

namespace {

constexpr int kStepMs = 500;
constexpr std::size_t kWindowCharacters = 17;
constexpr std::string_view kLeadIn = "               ";

/// The text on its way through, and how many of its bytes have left.
base::FixedText<329> spot_message;
std::size_t scrolled = 0;

std::string_view remaining() {
  return spot_message.view().substr(scrolled);
}

void discard() {
  scrolled = spot_message.size();
}

void get_spot_message() {
  spot_message = kLeadIn;
  spot_message.append(spot_news());
  scrolled = 0;
}

void show(std::string_view text) {
  (lcd_mcb.ticker.line == 0 ? fir_display_lcd : sec_display_lcd)(text);
}

void announce_news(std::uint8_t line) {
  if (spot_news().empty()) {
    Xspy(lcd_mcb.spy, SPY_INFO, "news data is NULL");
  } else {
    lcd_mcb.ticker.news_pending = true;
  }
  lcd_mcb.ticker.line = line;
  if (line != 0) spot_enable_flag = true;
}

}  // namespace

void lcd_control_ticker(std::uint8_t command, std::uint8_t line) {
  switch (command) {
    case LCD_SPOT_NEWS:
    case 8:
    case 9:
      return announce_news(line);
    case LCD_SPOT_DISCARD:
      return discard();
    case LCD_SPOT_ON:
    case 4:
    case 5:
    case 6:
      spot_enable_flag = true;
      return;
    case LCD_SPOT_OFF:
      spot_enable_flag = false;
      return;
    case LCD_SPOT_STOP:
      lcdtimer_abort(lcd_mcb.ticker.timer);
      return discard();
    case LCD_SPOT_START:
      return lcdtimer_start(lcd_mcb.ticker.timer, 0, kStepMs);
    default:
      return;
  }
}

void lcd_step_ticker() {
  auto& ticker = lcd_mcb.ticker;
  if (!ticker.allowed || !ticker.display_allowed || !spot_enable_flag || lcd_is_taken()) return;
  if (remaining().empty()) {
    show("");
    return get_spot_message();
  }
  // The first news cuts the request to wait short. Later news takes its turn.
  if (ticker.news_pending && !ticker.first_news_taken) {
    ticker.first_news_taken = true;
    get_spot_message();
  }
  show(first_characters(remaining(), kWindowCharacters));
  scrolled += first_characters(remaining(), 1).size();
}

}  // namespace orv
