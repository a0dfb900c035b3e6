// ueswin: the UES editor of a fuse file. The text field takes at most the digit count of characters,
// in the hexadecimal form only hexadecimal digits (shown in upper case); a label follows the caret;
// "&UPDATE" writes the text back through the UES command, "C&LOSE" closes the window.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

#include "shell/commands/ues_commands.h"

class QLabel;
class QPushButton;

namespace torvex::shell::gui {

class ChildFrame;

// The editor's text field: typing rules of the form, digit-count limit, upper case.
class UesField : public QPlainTextEdit {
    Q_OBJECT
public:
    UesField(UesForm form, int limit, QWidget* parent);
    std::function<void()> on_refused;  // a character the form does not take was typed

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusOutEvent(QFocusEvent* event) override;

Q_SIGNALS:
    void focus_lost();

private:
    QString accepted(const QString& text);
    UesForm form_;
    int limit_;
};

class ueswin : public QWidget {
    Q_OBJECT
public:
    // Opens the editor, a window over `owner`, for `data` (the file's UES as edit_file_ues read it).
    ueswin(UesEditorData data, ShellSession& session, QWidget* owner);

    ChildFrame* frame() const { return frame_; }
    UesField* field() const { return field_; }
    QLabel* caret_label() const { return caret_; }
    QLabel* digits_label() const { return digits_; }
    QPushButton* update_button() const { return update_; }
    const UesEditorData& data() const { return data_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show_caret(int position);

    UesEditorData data_;
    ShellSession& session_;
    ChildFrame* frame_;
    UesField* field_;
    QLabel* digits_;
    QLabel* caret_;
    QPushButton* update_;
    QPushButton* close_;
};

}  // namespace torvex::shell::gui
