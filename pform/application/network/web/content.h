// The files of the folder "content". The build makes the source that defines them.
#pragma once

#include "base/bytes.h"

namespace orv {

// In a page, the word UNKNOWN marks the place of each value.
extern const base::Bytes html_index;
extern const base::Bytes html_gain;

extern const base::Bytes image_background;
extern const base::Bytes image_title;
extern const base::Bytes image_top;

}  // namespace orv
