// The UES editor window.
#include "shell/gui/ues_window.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>

#include "shell/gui/child_frame.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/toolbar_icons.h"

namespace torvex::shell::gui {

namespace {

// Builds the window in which a device's UES text is edited and filters what goes into its text
// field. Typed and pasted text pass through the same filter, which drops or refuses characters,
// upper-cases the rest and cuts them to the room left. Callbacks tie field and window together: a
// refused character is reported to the session, while cursor moves and loss of focus update the
// position label. The update button hands the field's current text to update_file_ues.
constexpr int kEditorTop = 20;
constexpr int kEditorHeight = 180;
constexpr int kEditorMargin = 25;

bool editing_key(int key) {
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Clear:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return true;
        default: return false;
    }
}

QLabel* label_at(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

}  // namespace

UesField::UesField(UesForm form, int limit, QWidget* parent) : QPlainTextEdit(parent), form_(form), limit_(limit) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    // Tab leaves the field instead of being typed into it; keyPressEvent passes the key on to the
    // base class for this.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A run of digits has no spaces to break at, so lines may wrap between any two characters.
    setWordWrapMode(QTextOption::WrapAnywhere);
}

QString UesField::accepted(const QString& text) {
    QString out;
    for (QChar ch : text) {
        const char c = ch.toLatin1();
        // toLatin1 gives 0 for a character outside Latin-1. Such characters and line breaks are
        // skipped without calling on_refused.
        if (c == 0 || c == '\n' || c == '\r') continue;
        if (!ues_character_accepted(form_, c)) {
            if (on_refused) on_refused();
            continue;
        }
        out.append(ch.toUpper());
    }
    // Selected text is about to be replaced, so it counts as free room. With a limit of 16, a full
    // field and 4 characters selected, room is 16 - (16 - 4) = 4; with nothing selected it is 0
    // and nothing is inserted.
    const int room = limit_ - (toPlainText().size() - textCursor().selectedText().size());
    return out.left(std::max(room, 0));
}

void UesField::keyPressEvent(QKeyEvent* event) {
    // Cursor keys, deletions, keys without text and Ctrl shortcuts keep their standard handling. A
    // paste by shortcut still gets filtered, because the base class inserts it through
    // insertFromMimeData.
    if (editing_key(event->key()) || event->text().isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString text = accepted(event->text());
    if (!text.isEmpty()) insertPlainText(text);
}

void UesField::insertFromMimeData(const QMimeData* source) {
    const QString text = accepted(source->text());
    if (!text.isEmpty()) insertPlainText(text);
}

void UesField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focus_lost();
}

ueswin::ueswin(UesEditorData data, ShellSession& session, QWidget* owner)
    : data_(std::move(data)), session_(session), frame_(new ChildFrame(ChildFrame::Kind::window, owner)) {
    frame_->setAttribute(Qt::WA_DeleteOnClose);
    frame_->setWidget(this);
    frame_->setWindowTitle(qt_text("File:  " + data_.path));
    frame_->setWindowIcon(program_icon());
    const bool hex = data_.form == UesForm::hex;
    label_at(this, hex ? "UES Field in Hexadecimal Format" : "UES Field in ASCII Format", 170, 10, 300, 21);
    field_ = new UesField(data_.form, data_.digit_count(), this);
    field_->setGeometry(35, 33, 490, 46);
    // setPlainText does not go through accepted(), so the loaded text is shown as it is, neither
    // filtered nor cut to the limit.
    field_->setPlainText(QString::fromLatin1(data_.text.data(), static_cast<qsizetype>(data_.text.size())));
    field_->on_refused = [this] { refuse_ues_character(session_); };
    label_at(this, "Max Bits/Digits: ", 35, 84, 110, 21);
    // Each digit stands for 4 bits: 16 digits show as " 64/16".
    digits_ = label_at(this, QString(" %1/%2").arg(4 * data_.digit_count()).arg(data_.digit_count()), 145, 84, 90, 21);
    label_at(this, "Digit edit position:", 250, 84, 130, 21);
    caret_ = label_at(this, " 0", 385, 84, 40, 21);
    caret_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label_at(this, "Device: ", 35, 109, 53, 21);
    label_at(this, qt_text(" " + data_.device_name), 88, 109, 150, 21);
    update_ = new QPushButton("&UPDATE", this);
    close_ = new QPushButton("C&LOSE", this);
    // Connected only after caret_ exists, since show_caret writes to it. With a selection the
    // label shows where the selection starts, not where the cursor is.
    connect(field_, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { show_caret(field_->textCursor().selectionStart()); });
    connect(field_, &UesField::focus_lost, this, [this] { show_caret(0); });
    connect(update_, &QPushButton::clicked, this,
            [this] { update_file_ues(session_, data_, field_->toPlainText().toLatin1().toStdString()); });
    connect(close_, &QPushButton::clicked, frame_, &QWidget::close);

    frame_->setMinimumSize(560, kEditorHeight);
    // Shown last because resizeEvent places both buttons and needs them created. An owner 1000
    // wide asks for 950, one 600 wide for the minimum of 560; owner must not be null.
    frame_->show_over(owner, QSize(std::max(owner->width() - 2 * kEditorMargin, 560), kEditorHeight + 20),
                      QPoint(kEditorMargin, kEditorTop));
    field_->setFocus();
}

void ueswin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update_->setGeometry(250, height() - 40, 90, 30);
    close_->setGeometry(400, height() - 40, 90, 30);
}

void ueswin::show_caret(int position) {
    const QString text = QString(" %1").arg(position);
    if (caret_->text() != text) caret_->setText(text);
}

}  // namespace torvex::shell::gui
