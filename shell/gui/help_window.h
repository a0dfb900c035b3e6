// The help viewer: the program's help text (HTML kept with the program) in a window of its own, opened
// at the contents or at the page on how to use help.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace torvex::shell::gui {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Topic { contents, using_help };
    explicit HelpWindow(QWidget* parent);
    void show_topic(Topic topic);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace torvex::shell::gui
