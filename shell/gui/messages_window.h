// msgW: the messages window's read-only text area. Texts are appended at the end as they come (their
// CR LF become line ends), decoded as UTF-8 with any byte that is not UTF-8, and any control character,
// shown as "\xNN"; a full area loses its oldest 8000 characters first.
#pragma once

#include <QPlainTextEdit>
#include <string_view>

namespace torvex::shell::gui {

class msgW : public QPlainTextEdit {
    Q_OBJECT
public:
    // What the area holds before it counts as full, and what a full area gives up.
    static constexpr int kCapacity = 30000;
    static constexpr int kTrimCharacters = 8000;

    // `large_fonts`: large-font mode's own fixed font instead of the system's.
    explicit msgW(bool large_fonts = false, QWidget* parent = nullptr);
    void append_text(std::string_view text);
    // The characters held (line ends count one each).
    int text_length() const;
};

}  // namespace torvex::shell::gui
