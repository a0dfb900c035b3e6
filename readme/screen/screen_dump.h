// The screen as plain text: 25 lines of 80 characters in UTF-8, for --dump and for tests.
#pragma once

#include <ostream>

#include "readme/screen/text_screen.h"

namespace torvex::readme {

void write_screen_dump(const TextScreen& screen, std::ostream& out);

}  // namespace torvex::readme
