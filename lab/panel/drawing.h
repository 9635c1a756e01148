// What the front panel shows. All of it draws on the curses screen.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "lab/panel/seat.h"

namespace lab {

void define_colours();

/// Draws a telephone with its left edge at the column `left`.
void draw_face(const Seat& seat, int left, bool chosen);

/// The keys of the keyboard that work these telephones, in lines that fit 80 columns. Between
/// two bars stands a key.
std::vector<std::string> key_help(const std::deque<Seat>& seats);

/// Draws a line of news and the key help below the telephones.
void draw_help(std::string_view notice, const std::vector<std::string>& help);

/// Fills the screen with the end of a telephone's console, and leaves the cursor there.
void draw_console(const Seat& seat);

}  // namespace lab
