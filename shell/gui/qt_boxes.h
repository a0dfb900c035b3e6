// The shell's message boxes and file dialogs as Qt shows them: texts with their CR LF as line ends,
// the icon and buttons asked for (Escape answers the safe choice), filters in Qt's form, the default
// extension, must-exist and overwrite rules, the start folder and the length limit.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "shell/commands/user_interface.h"

class QWidget;

namespace torvex::shell::gui {

QString qt_text(std::string_view text);

// "DLD (*.dld)|*.dld|ALL (*.*)|*.*||" -> "DLD (*.dld);;ALL (*.*)".
QString qt_filter(std::string_view filter);

BoxAnswer show_box(QWidget* parent, std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons);
std::optional<std::string> show_file_dialog(QWidget* parent, const FileDialogSpec& spec, bool save);

}  // namespace torvex::shell::gui
