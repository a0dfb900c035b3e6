// What a person's edits in the grid do to the setup: a row's device, operation or file name, and the
// Browse dialog for a row's fuse file. The grid's controls call these and redraw from the setup.
#pragma once

#include <string_view>

#include "shell/commands/shell_session.h"

namespace torvex::shell {

inline constexpr int kMaxRowFileLength = 254;  // the grid's file field takes at most this many characters

void edit_row_device(ShellSession& session, int row, int device);
void edit_row_operation(ShellSession& session, int row, int operation);
// The file field's text, cut to kMaxRowFileLength characters.
void edit_row_file(ShellSession& session, int row, std::string_view text);
// "Browse": the open dialog for a fuse file; a chosen path becomes the row's file name and the row is
// redrawn. False when the dialog was cancelled.
bool browse_row_file(ShellSession& session, int row);

}  // namespace torvex::shell
