// The messages text area.
#include "shell/gui/messages_window.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

#include "shell/gui/large_fonts.h"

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
    QString shown;
    shown.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        if (c != '\r') shown.append(QChar::fromLatin1(c));
    if (shown.isEmpty()) return;
    QTextCursor cursor(document());
    // With 29900 held and 200 coming, 30100 exceeds 30000, so 8000 go and 22100 remain after the
    // insert. A text longer than the capacity empties the area, ends the loop at length 0 and is
    // still inserted whole.
    while (text_length() > 0 && text_length() + shown.size() > kCapacity) {
        cursor.setPosition(0);
        cursor.setPosition(std::min(kTrimCharacters, text_length()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    // Moving the widget's own cursor to the end also drops any selection the reader had made.
    setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace torvex::shell::gui
