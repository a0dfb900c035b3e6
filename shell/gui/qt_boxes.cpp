// Message boxes and file dialogs.
#include "shell/gui/qt_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

#include "shell/model/printable_text.h"

namespace torvex::shell::gui {

// Turns the commands' plain strings, filters and button sets into Qt's message boxes and file
// dialogs, and the person's reply back into an answer or a path. Texts go through qt_text, which
// folds CR LF pairs before it drops a carriage return standing alone; the other order would leave
// its first replacement nothing to find. show_box sets title, text and buttons, widens the box and
// only then runs it. show_file_dialog repeats its dialog until a path fits the limit or the person
// gives up.
QString qt_text(std::string_view text) {
    const std::string utf8 = printable_text(text, LineBreaks::kept);
    QString out = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    out.replace("\r\n", "\n");
    out.remove('\r');
    return out;
}

// Labels stand at even places, each followed by its pattern, which is dropped because Qt reads the
// pattern from the label's parentheses. The header's example splits into six parts: 0 and 2 are
// kept, 4 is empty and skipped. A last label without a pattern is left out too.
QString qt_filter(std::string_view filter) {
    const QStringList parts = QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty()) filters << parts[i];
    return filters.join(";;");
}

int caption_width(const QString& title) {
    constexpr int kCaptionButtons = 150;  // close, maximise, minimise and the window menu, with margins
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kCaptionButtons;
}

// Call it after the title is set and before the box runs, as the width is measured once from
// windowTitle(). A box whose layout is not a grid stays as it is.
void fit_box_to_title(QMessageBox& box) {
    // A message box sizes itself from its text; a spacer across its grid makes it as wide as the title
    // needs (its minimum width alone is overridden as the box lays itself out).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(caption_width(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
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
    fit_box_to_title(box);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes: return BoxAnswer::yes;
        case QMessageBox::No: return BoxAnswer::no;
        case QMessageBox::Cancel: return BoxAnswer::cancel;
        // OK lands here, and so does a box that ended with no button clicked; the latter gets the
        // same answer as Escape.
        default:
            return buttons == BoxButtons::ok       ? BoxAnswer::ok
                   : buttons == BoxButtons::yes_no ? BoxAnswer::no
                                                   : BoxAnswer::cancel;
    }
}

std::optional<std::string> show_file_dialog(QWidget* parent, const FileDialogSpec& spec, bool save) {
    for (;;) {
        QFileDialog dialog(parent, qt_text(spec.title), QDir::currentPath(), qt_filter(spec.filter));
        dialog.setObjectName("torvex_file_dialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Only opening with must_exist demands an existing file; saving has to accept a new name.
        dialog.setFileMode(save || !spec.must_exist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (save && !spec.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!spec.default_extension.empty()) dialog.setDefaultSuffix(qt_text(spec.default_extension).toLower());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const std::string path = dialog.selectedFiles().front().toStdString();
        // A limit of zero or less means none. With 80, a path of 80 is returned, while one of 81
        // brings the warning and then a fresh dialog.
        if (spec.max_length <= 0 || static_cast<int>(path.size()) <= spec.max_length) return path;
        QMessageBox box(QMessageBox::Warning, qt_text(spec.title),
                        QString("The file name is longer than %1 characters.").arg(spec.max_length), QMessageBox::Ok,
                        parent);
        fit_box_to_title(box);
        box.exec();
    }
}

}  // namespace torvex::shell::gui
