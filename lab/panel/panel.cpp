// What the keyboard and the mouse do on the front panel.
#include "lab/panel/panel.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "lab/panel/drawing.h"
#include "lab/panel/terminal.h"

namespace lab {
namespace {

using namespace std::chrono_literals;

constexpr Time kLongPress = 1300ms;
/// Between two drawings, unless there is input. It is faster than any lamp blinks.
constexpr Time kFrame = 40ms;
constexpr std::size_t kConsoleKept = 16 * 1024;

constexpr int kControlC = 3;
constexpr int kEscape = 27;
constexpr int kDelete = 127;

// What a key does after `p`: the boot key that is held while the power returns, or none if the
// name is empty.
struct PowerChoice {
  int key;
  std::string_view held;
};
constexpr PowerChoice kPowerChoices[] = {
    {'\n', ""}, {'s', "setup"}, {'d', "diagnose"}, {'l', "linktest"}};

// Terminals disagree about these two.
int normalised(int key) {
  if (key == KEY_ENTER || key == '\r') return '\n';
  return key == kDelete || key == '\b' ? KEY_BACKSPACE : key;
}

// A panel may stay open for days, and shows only the present.
void forget_the_past(History& history) {
  // Cuts from the front: of 20000 characters the oldest 3616 go, and of 10000 none.
  history.console.erase(0, history.console.size() - std::min(history.console.size(), kConsoleKept));
  history.screens.clear();
  history.lamps.clear();
}

}  // namespace

Panel::Panel(Lab& lab, std::string notice) : lab_(lab), notice_(std::move(notice)) {}

void Panel::add(Telephone& phone, std::string title, std::function<std::string()> status) {
  seats_.emplace_back(lab_.agenda(), phone, std::move(title), std::move(status));
  // Rebuilt for all the seats, because a new one may bring keys that the others lack, and a second
  // one brings the Tab item.
  help_ = key_help(seats_);
}

void Panel::run() {
  // Comes first, since colours and keys need curses to be running.
  const Terminal terminal;
  define_colours();
  bool typed = false;
  // Only notes that there is input. The keys are read by `take_input`, outside the lab's loop.
  lab_.watch(STDIN_FILENO, [&] { typed = true; });
  for (take_input(); !quitting_ && !Terminal::stop_requested(); take_input()) {
    draw();
    // Runs the lab until a key comes or the frame is over. The exchange clears the flag, so each
    // input ends one wait.
    std::ignore = lab_.run_until([&] { return std::exchange(typed, false); }, kFrame);
  }
  // Takes the watcher away, as it refers to a local variable that is about to go.
  lab_.watch(STDIN_FILENO, {});
}

void Panel::take_input() {
  // Empties the queue, so several keys typed within a frame all count before the next drawing.
  // `getch` must not block here.
  for (int key = getch(); key != ERR; key = getch()) on_key(normalised(key));
}

void Panel::on_key(int key) {
  if (key == KEY_RESIZE) return;
  if (key == KEY_MOUSE) return on_mouse();
  // Tested before the modes, so Ctrl-C quits from the console too, where `q` is just a letter to
  // type.
  if (key == kControlC) {
    quitting_ = true;
  } else if (mode_ == Mode::console) {
    on_console_key(key);
  } else if (mode_ == Mode::power) {
    on_power_key(key);
  } else {
    on_panel_key(key);
  }
}

void Panel::on_panel_key(int key) {
  // Whatever key comes next uses up the long press. The mode is reset before the lines below,
  // which may set a new one.
  const Time held = std::exchange(mode_, Mode::keys) == Mode::long_press ? kLongPress : kShortPress;
  if (key == 'q') quitting_ = true;
  if (key == '\t') chosen_ = (chosen_ + 1) % seats_.size();
  if (key == '`') mode_ = Mode::console;
  if (key == 'p') mode_ = Mode::power;
  if (key == 'l') mode_ = Mode::long_press;
  for (const Cap* cap : chosen().caps()) {
    if (cap->shortcut == key) chosen().tap(*cap, held);
  }
}

void Panel::on_console_key(int key) {
  if (key == '`' || key == kEscape) {
    mode_ = Mode::keys;
  } else if (key == KEY_BACKSPACE) {
    chosen().phone().type("\b");
  } else if (key < kDelete) {
    chosen().phone().type(std::string(1, static_cast<char>(key)));
  }
}

void Panel::on_power_key(int key) {
  // Any key leaves this mode. One that is not in the table, such as Escape, cancels without
  // touching the power.
  mode_ = Mode::keys;
  for (const PowerChoice& choice : kPowerChoices) {
    if (choice.key == key) chosen().phone().power_cycle(choice.held);
  }
}

// A quick click comes as one key with two events behind it, the newest first.
void Panel::on_mouse() {
  std::vector<MEVENT> events;
  // Inserting at the front turns the order round, so that the press is handled before its release.
  for (MEVENT event{}; getmouse(&event) == OK;) events.insert(events.begin(), event);
  for (const MEVENT& event : events) {
    if ((event.bstate & BUTTON1_PRESSED) != 0) on_click(event.y, event.x);
    // Goes to the telephone that the press has just chosen.
    if ((event.bstate & BUTTON1_RELEASED) != 0) chosen().release();
  }
}

void Panel::on_click(int row, int column) {
  // Telephones stand side by side, 40 columns each: column 45 is column 5 of the second.
  const auto under = static_cast<std::size_t>(column / kFaceWidth);
  if (mode_ == Mode::console || under >= seats_.size()) return;
  chosen_ = under;
  for (const Cap* cap : chosen().caps()) {
    // Held, not tapped: the key stays down until the button is released.
    if (cap->covers(row, column % kFaceWidth)) chosen().hold(*cap);
  }
}

std::string_view Panel::notice() const {
  if (mode_ == Mode::long_press) return "The next key is held down for a long press.";
  if (mode_ != Mode::power) return notice_;
  return "Power cycle: Enter plain, or holding s set-up, d diagnose, l link test. Esc no";
}

void Panel::draw() {
  erase();
  if (mode_ == Mode::console) {
    draw_console(chosen());
  } else {
    for (std::size_t index = 0; index < seats_.size(); ++index) {
      draw_face(seats_[index], static_cast<int>(index) * kFaceWidth, index == chosen_);
    }
    draw_help(notice(), help_);
  }
  curs_set(mode_ == Mode::console ? 1 : 0);
  refresh();
  // Comes after the drawing, which still needs the console's text, and includes the telephones
  // that were not drawn.
  for (const Seat& seat : seats_) forget_the_past(seat.phone().history());
}

}  // namespace lab
