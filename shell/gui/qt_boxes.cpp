// Message boxes and file dialogs.
#include "shell/gui/qt_boxes.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace torvex::shell::gui {

// Turns the shell's plain requests into Qt dialogs and their outcomes back into shell types. Both
// show functions pass their texts through qt_text(), and the file dialog also uses qt_filter().
// They are modal: each blocks until there is an answer, and the file dialog asks again as long as
// the chosen path is too long.
QString qt_text(std::string_view text) {
    QString out = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    out.replace("\r\n", "\n");
    out.remove('\r');
    return out;
}

QString qt_filter(std::string_view filter) {
    const QStringList parts = QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList filters;
    // Parts come in pairs of description and pattern. Just the description is kept, since Qt reads
    // the pattern from its parentheses. The header's example splits into six parts; the closing
    // "||" yields an empty last pair, which is skipped. An empty filter gives a single part, so
    // the loop does not run.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty()) filters << parts[i];
    return filters.join(";;");
}

BoxAnswer show_box(QWidget* parent, std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(qt_text(title));
    box.setText(qt_text(text));
    box.setIcon(icon == BoxIcon::warning    ? QMessageBox::Warning
                : icon == BoxIcon::question ? QMessageBox::Question
                                            : QMessageBox::Information);
    switch (buttons) {
        case BoxButtons::ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case BoxButtons::yes_no:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case BoxButtons::yes_no_cancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    box.exec();
    // Escape or the title bar's close button counts as a click on the escape button set above, so
    // it comes back as No or Cancel here. The default branch covers Ok and falls back to the
    // answer that declines.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes: return BoxAnswer::yes;
        case QMessageBox::No: return BoxAnswer::no;
        case QMessageBox::Cancel: return BoxAnswer::cancel;
        default:
            return buttons == BoxButtons::ok       ? BoxAnswer::ok
                   : buttons == BoxButtons::yes_no ? BoxAnswer::no
                                                   : BoxAnswer::cancel;
    }
}

std::optional<std::string> show_file_dialog(QWidget* parent, const FileDialogSpec& spec, bool save) {
    // Each round builds a new dialog, so after a rejected name the person starts again from the
    // current folder.
    for (;;) {
        QFileDialog dialog(parent, qt_text(spec.title), QDir::currentPath(), qt_filter(spec.filter));
        dialog.setObjectName("torvex_file_dialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // ExistingFile would refuse a name that is not on disk yet, so it is used just for opening
        // with must_exist set.
        dialog.setFileMode(save || !spec.must_exist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (save && !spec.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Qt adds the suffix only to names typed without an extension.
        if (!spec.default_extension.empty()) dialog.setDefaultSuffix(qt_text(spec.default_extension).toLower());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const std::string path = dialog.selectedFiles().front().toStdString();
        // A limit of zero or less means no limit, and a path of exactly max_length passes. The
        // size compared is in UTF-8 bytes.
        if (spec.max_length <= 0 || static_cast<int>(path.size()) <= spec.max_length) return path;
        QMessageBox::warning(parent, qt_text(spec.title),
                             QString("The file name is longer than %1 characters.").arg(spec.max_length));
    }
}

}  // namespace torvex::shell::gui
