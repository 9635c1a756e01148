// What the front panel shows. All of it draws on the curses screen.
#pragma once

#include <string_view>

#include "lab/panel/seat.h"

namespace lab {

void define_colours();

/// Draws a telephone with its left edge at the column `left`.
void draw_face(const Seat& seat, int left, bool chosen);

/// Draws a line of news and the key help below the telephones.
void draw_help(std::string_view notice);

/// Fills the screen with the end of a telephone's console, and leaves the cursor there.
void draw_console(const Seat& seat);

}  // namespace lab
