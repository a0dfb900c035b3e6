// The main window as a window: where it stands on the screen, what it remembers between runs (its
// geometry, the split between grid and messages, the setups opened last), and closing it, also while a
// command runs.
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>

#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"
#include "shell/gui/main_frame.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/window_settings.h"

namespace torvex::shell::gui {

namespace {

constexpr QSize kDefaultSize(960, 720);
// Room the window manager's caption takes beside the title: its buttons and margins.
constexpr int kCaptionButtons = 160;
// What a window manager's frame may add around the client area, kept free on a small screen.
constexpr QSize kFrameAllowance(12, 40);

}  // namespace

void CMainFrame::place_window() {
    if (restoreGeometry(settings_->geometry())) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Wide enough for the whole title (the simulated board's notice too) where the screen allows.
    const int title_width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle());
    const QSize most = room.size() - kFrameAllowance;
    const QSize size(std::min(std::max(kDefaultSize.width(), title_width + kCaptionButtons), most.width()),
                     std::min(kDefaultSize.height(), most.height()));
    resize(size);
    // The frame's top left inside the screen's free area: the caption is never above the screen's top.
    move(room.left() + std::max((room.width() - size.width() - kFrameAllowance.width()) / 2, 0),
         room.top() + std::max((room.height() - size.height() - kFrameAllowance.height()) / 2, 0));
}

void CMainFrame::keep_splitter() {
    if (grid_frame_) settings_->set_splitter(splitter_->saveState());
}

void CMainFrame::show_recent_setups() {
    recent_menu_->clear();
    const QStringList recent = settings_->recent_setups();
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QAction* entry = recent_menu_->addAction(QString("&%1 %2").arg(i + 1).arg(path));
        entry->setStatusTip("Open " + path);
        connect(entry, &QAction::triggered, this, [this, path] { open_recent_setup(path); });
    }
    recent_menu_->setEnabled(!recent.isEmpty() && !busy());
}

void CMainFrame::open_recent_setup(const QString& path) {
    if (busy()) return;
    if (!QFileInfo::exists(path)) settings_->remove_recent_setup(path);  // the error box follows
    open_setup_file(*session_, path.toStdString());
    note_recent_setup();
    if (options_.after_command) options_.after_command();
    refresh_actions();
}

void CMainFrame::note_recent_setup() {
    const ConfigurationSetup& setup = session_->setup();
    if (session_->grid_open() && setup.has_file_name && !setup.modified)
        settings_->add_recent_setup(QFileInfo(QString::fromStdString(setup.file_name)).absoluteFilePath());
}

// Closing while a command runs: the person is asked whether to stop it; Yes asks the command to stop and
// closes the window once it has (the shut-down's own questions then follow as usual).
bool CMainFrame::ask_to_stop_and_close() {
    const bool stoppable = !stop_tip_.isEmpty();
    const QString text = stoppable ? "A command is running.\n\nStop it and close the program?\n\n" + stop_tip_ + "."
                                   : "A command is running and cannot be stopped.\n\n"
                                     "Close the program when it has ended?";
    QMessageBox box(QMessageBox::Question, "Close Fusewright", text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    fit_box_to_title(box);
    if (box.exec() != QMessageBox::Yes) return false;
    if (stoppable) session_->request_stop();
    close_after_run_ = true;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (busy()) {
        event->ignore();
        if (!close_after_run_) ask_to_stop_and_close();
        return;
    }
    keep_splitter();  // while the grid is still there: the shut-down closes it
    if (!shut_down(*session_)) {
        event->ignore();
        return;
    }
    settings_->set_geometry(saveGeometry());
    if (options_.after_command) options_.after_command();
    event->accept();
}

}  // namespace torvex::shell::gui
