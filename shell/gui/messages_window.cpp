// The messages text area.
#include "shell/gui/messages_window.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

#include "shell/gui/large_fonts.h"
#include "shell/model/printable_text.h"

namespace torvex::shell::gui {

// Sets up a read-only, unwrapped text area whose append_text() adds at the end, keeps the length
// bounded and scrolls down to the newest line. Length is always taken from the document through
// text_length(), so there is no separate counter to keep in step.
msgW::msgW(bool large_fonts, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(large_fonts ? messages_font() : QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With undo on, the document would keep trimmed text in its history and the capacity would not
    // bound memory.
    setUndoRedoEnabled(false);
}

int msgW::text_length() const {
    return document()->characterCount() - 1;  // the document's closing paragraph mark
}

void msgW::append_text(std::string_view text) {
    // Names from files and devices are UTF-8; a byte that is not is shown escaped.
    const std::string utf8 = printable_text(text, LineBreaks::kept);
    QString shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    shown.remove('\r');
    if (shown.isEmpty()) return;
    QTextCursor cursor(document());
    while (text_length() > 0 && text_length() + shown.size() > kCapacity) {
        cursor.setPosition(0);
        cursor.setPosition(std::min(kTrimCharacters, text_length()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace torvex::shell::gui
