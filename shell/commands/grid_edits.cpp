// The grid's edits on the setup.
#include "shell/commands/grid_edits.h"

#include <string>

namespace torvex::shell {

// Passes the grid's edits to the session's setup, after bringing operation numbers and file text
// within their limits.
void edit_row_device(ShellSession& session, int row, int device) {
    session.setup().edit_device(row, static_cast<std::int16_t>(device));
}

void edit_row_operation(ShellSession& session, int row, int operation) {
    // The number is checked before the cast, since a value outside 0 to kOperationCodeCount - 1
    // names no operation; such an edit is ignored.
    if (operation < 0 || operation >= kOperationCodeCount) return;
    session.setup().edit_operation(row, static_cast<OperationCode>(operation));
}

void edit_row_file(ShellSession& session, int row, std::string_view text) {
    // A text of 300 characters keeps its first 254; a shorter or empty one passes whole.
    session.setup().edit_file(row, std::string(text.substr(0, kMaxRowFileLength)));
}

bool browse_row_file(ShellSession& session, int row) {
    // A missing row is refused before the dialog opens, so nobody picks a file for nothing.
    if (session.setup().row_at(row) == nullptr) return false;
    const FileDialogSpec spec{.title = "Browse  JEDEC  File",
                              .filter = "JED (*.jed)|*.jed|ALL (*.*)|*.*||",
                              .default_extension = "JED",
                              .must_exist = true};
    const std::optional<std::string> path = session.ui().open_file_dialog(spec);
    if (!path) return false;
    edit_row_file(session, row, *path);
    session.ui().row_changed(row);
    return true;
}

}  // namespace torvex::shell
