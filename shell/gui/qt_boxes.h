// The shell's message boxes and file dialogs as Qt shows them: texts with their CR LF as line ends,
// the icon and buttons asked for (Escape answers the safe choice), filters in Qt's form, the default
// extension, must-exist and overwrite rules, the start folder and the length limit.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "shell/commands/user_interface.h"

class QMessageBox;
class QWidget;

namespace torvex::shell::gui {

// A text of the commands as Qt shows it: UTF-8 (a byte that is not, or a control character, as
// "\xNN"), CR LF as a line end.
QString qt_text(std::string_view text);

// "DLD (*.dld)|*.dld|ALL (*.*)|*.*||" -> "DLD (*.dld);;ALL (*.*)".
QString qt_filter(std::string_view filter);

// The width a window manager's caption needs to show `title` whole: its text in a caption's bold font
// and the room of the caption's buttons.
int caption_width(const QString& title);
// Makes `box` at least as wide as its title needs, so the caption does not cut the title.
void fit_box_to_title(QMessageBox& box);

BoxAnswer show_box(QWidget* parent, std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons);
std::optional<std::string> show_file_dialog(QWidget* parent, const FileDialogSpec& spec, bool save);

}  // namespace torvex::shell::gui
