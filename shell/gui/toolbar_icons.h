// The toolbar's pictures and the program's icon, drawn here as small SVG images.
#pragma once

#include <QIcon>

namespace torvex::shell::gui {

// The picture of command `id` (an empty icon for a command without one).
QIcon command_icon(int id);
QIcon program_icon();

}  // namespace torvex::shell::gui
