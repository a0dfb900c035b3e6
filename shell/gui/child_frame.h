// A child window of the main window's MDI area whose close box asks its owner first: the grid asks the
// save question, the messages window hides instead of going away.
#pragma once

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <functional>

namespace torvex::shell::gui {

class ChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;
    // True: the window may close. Unset: it closes.
    std::function<bool()> on_close;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (on_close && !on_close()) {
            event->ignore();
            return;
        }
        QMdiSubWindow::closeEvent(event);
    }
};

}  // namespace torvex::shell::gui
