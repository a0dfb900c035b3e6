// The main window: menus, toolbar, status bar, the MDI area and the UserInterface the commands use.
#include "shell/gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <vector>

#include "engine/device/device_operations.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/grid_edits.h"
#include "shell/commands/startup.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/config_window.h"
#include "shell/gui/large_fonts.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/small_dialogs.h"
#include "shell/gui/toolbar_icons.h"

namespace torvex::shell::gui {

namespace {

// Outer width of the grid's child window in pixels, and the height it is first given; grid_opened
// then corrects the height to suit the style's caption.
constexpr int kGridWidth = 617;
constexpr int kGridHeight = 230;
// The grid's client area under a 30-pixel caption and border: room for the headings and five rows, so
// the grid shows five rows whole (V = 5) whatever height the style gives the caption.
constexpr int kGridClientHeight = kGridHeight - 30;
// Equal to kGridHeight, so the messages window begins where the grid's nominal height ends.
constexpr int kMessagesTop = 230;
// This array, kLockKeys, key_labels_ and key_locks_ share one index, so their order must stay the
// same.
constexpr const char* kKeyNames[3] = {"CAP", "NUM", "SCRL"};
constexpr Qt::Key kLockKeys[3] = {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};

// Keeps the engine's device operations installed for as long as the window lives.
std::shared_ptr<const void> installed_operations(Engine& engine) {
    return install_device_operations(engine);
}

// "using a simulated board (...)" as a line of its own: capital first letter, full stop.
std::string sentence(std::string text) {
    // Only ASCII a to z is raised, by its distance from 'a'. "using a board" becomes "Using a
    // board."; empty text stays empty, and text that already ends in a full stop gets no second
    // one.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

// The order matters: the toolbar reuses the actions the menus make, the messages window needs the
// MDI area, and refresh_actions needs the session. Nothing is sent to the windows here; start()
// does that once the frame is shown.
CMainFrame::CMainFrame(const DeviceList& devices, Engine& engine, MainFrameOptions options)
    : options_(std::move(options)), large_fonts_(options_.large_fonts.value_or(system_font_is_large())) {
    operations_ = installed_operations(engine);
    stream_ = std::make_unique<StreamCommands>(stream::install_stream_operations(engine));
    session_ = std::make_unique<ShellSession>(devices, engine, *this);
    QString title = kMainTitle;
    if (!options_.simulated_notice.empty()) title += " - " + QString::fromStdString(options_.simulated_notice);
    setWindowTitle(title);
    setWindowIcon(program_icon());
    mdi_ = new QMdiArea(this);
    mdi_->setBackground(QBrush(QColor(0x80, 0x80, 0x80)));
    setCentralWidget(mdi_);
    build_menus();
    build_toolbar();
    build_status_bar();
    create_messages_window();
    setGeometry(5, 10, 640, 600);
    // Installed on the application, not the frame, so that lock keys are noticed whichever widget
    // has the focus.
    qApp->installEventFilter(this);
    refresh_actions();
}

CMainFrame::~CMainFrame() {
    // Removed first, so that no key event reaches eventFilter while the members it uses are being
    // torn down.
    qApp->removeEventFilter(this);
    // The session goes before the windows it talks to.
    session_.reset();
}

// Walks a flat table, with `menu` and `submenu` remembering what is open. A menu line must come
// before any other kind, and submenus go one level deep: a second submenu line would also hang
// from the menu.
void CMainFrame::build_menus() {
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    for (const MenuLine& line : main_menu()) {
        QMenu* into = submenu ? submenu : menu;
        switch (line.kind) {
            case MenuKind::menu:
                menu =
                    menuBar()->addMenu(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
                // The enabled states are worked out again each time a menu opens, so they are
                // right even if no refresh followed the last change.
                connect(menu, &QMenu::aboutToShow, this, &CMainFrame::refresh_actions);
                submenu = nullptr;
                break;
            case MenuKind::submenu:
                submenu = menu->addMenu(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
                break;
            case MenuKind::end_submenu: submenu = nullptr; break;
            case MenuKind::separator: into->addSeparator(); break;
            case MenuKind::item: {
                auto* action =
                    into->addAction(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
                action->setData(line.id);
                action->setIcon(command_icon(line.id));
                action->setIconVisibleInMenu(false);
                QString prompt = QString::fromUtf8(command_prompt(line.id).data());
                action->setStatusTip(prompt);
                const int id = line.id;
                connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
                // Later lookups by id, from the toolbar and the shortcuts, rely on this map. An id
                // listed twice would leave only its last action here.
                actions_[id] = action;
                break;
            }
        }
    }
    // action() returns null for an id not in the menu table, so these five commands must stay in
    // it.
    action(static_cast<int>(CommandId::file_new))->setShortcut(QKeySequence("Ctrl+N"));
    action(static_cast<int>(CommandId::file_open))->setShortcut(QKeySequence("Ctrl+O"));
    action(static_cast<int>(CommandId::file_save))->setShortcut(QKeySequence("Ctrl+S"));
    action(static_cast<int>(CommandId::help_index))->setShortcut(QKeySequence(Qt::Key_F1));
    action(static_cast<int>(CommandId::help_using))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
}

void CMainFrame::build_toolbar() {
    QToolBar* bar = addToolBar("Toolbar");
    bar->setObjectName("toolbar");
    bar->setMovable(false);
    bar->setIconSize(QSize(22, 22));
    // Id 0 stands for a separator. The others add the menu's own QAction, so one setEnabled in
    // refresh_actions greys out the menu entry and the button together.
    for (int id : toolbar_buttons()) {
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(action(id));
    }
}

void CMainFrame::build_status_bar() {
    QStatusBar* bar = statusBar();
    // An ordinary status bar widget, which Qt covers while a temporary message such as an action's
    // status tip is shown. The widgets added as permanent below stay visible.
    bar->addWidget(new QLabel(QString::fromUtf8(kIdlePrompt.data()), bar), 1);
    progress_bar_ = new QProgressBar(bar);
    progress_bar_->setMaximumWidth(220);
    progress_bar_->setTextVisible(true);
    progress_bar_->hide();
    stop_button_ = new QPushButton("Stop", bar);
    stop_button_->setToolTip("Stop after the row being worked on; the board is released");
    stop_button_->hide();
    // The click arrives while a command is still running, through the processEvents calls in
    // show_message and update_progress. It only asks for a stop; the command itself has to notice
    // the request.
    connect(stop_button_, &QPushButton::clicked, this, [this] { session_->request_stop(); });
    bar->addPermanentWidget(progress_bar_);
    bar->addPermanentWidget(stop_button_);
    for (int i = 0; i < 3; ++i) {
        key_labels_[i] = new QLabel(kKeyNames[i], bar);
        key_labels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Measured on the longest name, so the three indicators get the same minimum width.
        key_labels_[i]->setMinimumWidth(key_labels_[i]->fontMetrics().horizontalAdvance("SCRL") + 10);
        key_labels_[i]->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(key_labels_[i]);
    }
    show_key_indicators();
}

void CMainFrame::show_key_indicators() {
    for (int i = 0; i < 3; ++i) key_labels_[i]->setEnabled(key_locks_[i]);
}

// Keeps the lock indicators by toggling them on key presses and passes every event on. Qt offers
// an unhandled key to parent widgets in turn, so one press may come by several times; counting
// only the focus widget's stops a second toggle from undoing the first. Auto-repeat is left out
// for the same reason.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 3; ++i)
            if (key->key() == kLockKeys[i] && !key->isAutoRepeat() && watched == QApplication::focusWidget()) {
                key_locks_[i] = !key_locks_[i];
                show_key_indicators();
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::create_messages_window() {
    messages_ = new msgW(large_fonts_);
    messages_frame_ = new ChildFrame;
    messages_frame_->setWidget(messages_);
    messages_frame_->setWindowTitle("Messages");
    messages_frame_->setWindowIcon(program_icon());
    // messages_ and messages_frame_ are used without null checks, so this window must outlast its
    // closing.
    messages_frame_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing hides it; Window > Show Messages brings it back, so texts never reach only the log.
    messages_frame_->on_close = [this] {
        messages_frame_->hide();
        return false;
    };
    mdi_->addSubWindow(messages_frame_);
    messages_frame_->show();
}

// To be called once, after the frame is shown, when the viewport has its real size.
void CMainFrame::start() {
    const QRect client = mdi_->viewport()->rect();
    // Takes the height left below the grid, but at least 120 pixels: a viewport 500 high gives
    // 270, and one 300 high would give 70 and so gets 120.
    messages_frame_->setGeometry(0, kMessagesTop, client.width(), std::max(client.height() - kMessagesTop, 120));
    // Comes before start_session, so that the notice is the first line in the window.
    if (!options_.simulated_notice.empty()) session_->show_message(sentence(options_.simulated_notice) + "\r\n");
    start_session(*session_);
    refresh_actions();
}

// Null for an unknown id; find() is used so that a lookup never adds an empty entry.
QAction* CMainFrame::action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::refresh_actions() {
    for (auto& [id, act] : actions_) {
        // This entry is not put to command_enabled and keeps its state, so the messages window can
        // be brought back at any time outside a busy spell.
        if (id == kShowMessagesId) continue;
        act->setEnabled(command_enabled(*session_, static_cast<CommandId>(id)));
    }
}

// UserInterface -----------------------------------------------------------------------------------

void CMainFrame::show_message(std::string_view text) {
    messages_->append_text(text);
    // A running command blocks the event loop, so events are handled here to repaint the text and
    // let Stop work. When idle the loop does this by itself, and nested handling is avoided.
    if (busy()) QApplication::processEvents();
}

BoxAnswer CMainFrame::message_box(std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons) {
    return show_box(this, text, title, icon, buttons);
}

std::optional<std::string> CMainFrame::open_file_dialog(const FileDialogSpec& spec) {
    return show_file_dialog(this, spec, false);
}

std::optional<std::string> CMainFrame::save_file_dialog(const FileDialogSpec& spec) {
    return show_file_dialog(this, spec, true);
}

// Cancelling the dialog gives no count, which is distinct from any number.
std::optional<int> CMainFrame::ask_device_count() {
    NewConfigDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.count();
}

// Makes the grid window, sizes it, and only then builds the rows, since their scroll range depends
// on the pane's height. A second call while a grid is open does nothing.
void CMainFrame::grid_opened(std::string_view title) {
    if (grid_frame_) return;
    wait_cursor(true);
    const bool stream_form = session_->grid_mode() == GridMode::loaded_stream;
    grid_ = new configW(session_->setup(), stream_form, large_fonts_);
    grid_frame_ = new ChildFrame;
    grid_frame_->setAttribute(Qt::WA_DeleteOnClose);
    grid_frame_->setWidget(grid_);
    grid_frame_->setWindowTitle(qt_text(title));
    grid_frame_->setWindowIcon(program_icon());
    // The order is: refuse while busy, let the user save or cancel, close the grid in the session,
    // then drop the window. If the session has already called grid_closed, the second call finds
    // no frame and returns.
    grid_frame_->on_close = [this] {
        if (busy()) return false;
        if (!save_prompt(*session_)) return false;
        session_->close_grid();
        grid_closed();  // a grid without a setup (a stream file that did not load) goes too
        return false;   // grid_closed has destroyed the window already
    };
    mdi_->addSubWindow(grid_frame_);
    grid_frame_->setGeometry(0, 0, kGridWidth, kGridHeight);
    grid_frame_->show();
    // Runs the layout now instead of at the next event, so that the heights read below are real.
    if (QLayout* layout = grid_frame_->layout()) layout->activate();
    // Frame height minus grid height is the caption and border; adding 200 gives the grid exactly
    // that client height. With 34 pixels of caption and border the frame becomes 234 high. Less 23
    // for headings, the pane has 177, where six 27-pixel rows take 162.
    const int frame_height = grid_frame_->height() - grid_->height() + kGridClientHeight;
    grid_frame_->resize(kGridWidth, frame_height);
    // Passes the new size on to the grid before build_rows reads it.
    if (QLayout* layout = grid_frame_->layout()) layout->activate();
    grid_->build_rows();
    connect_grid();
    grid_frame_->raise();
    mdi_->setActiveSubWindow(grid_frame_);
    grid_->setFocus();
    wait_cursor(false);
    refresh_actions();
}

// Needed for each new grid window; the connections end when that window is destroyed. Each edit
// goes to the session first, and refresh_actions follows because an edit can change which commands
// are enabled.
void CMainFrame::connect_grid() {
    connect(grid_, &configW::device_chosen, this, [this](int row, int device) {
        edit_row_device(*session_, row, device);
        refresh_actions();
    });
    connect(grid_, &configW::operation_chosen, this, [this](int row, int operation) {
        edit_row_operation(*session_, row, operation);
        refresh_actions();
    });
    connect(grid_, &configW::file_typed, this, [this](int row, const QString& text) {
        edit_row_file(*session_, row, text.toStdString());
        refresh_actions();
    });
    connect(grid_, &configW::browse_requested, this, [this](int row) {
        browse_row_file(*session_, row);
        refresh_actions();
    });
}

void CMainFrame::grid_title(std::string_view title) {
    if (grid_frame_) grid_frame_->setWindowTitle(qt_text(title));
}

void CMainFrame::grid_closed() {
    if (!grid_frame_) return;
    ChildFrame* frame = grid_frame_;
    // Cleared before the window goes, so row_changed, status_changed and a repeated grid_closed
    // find no grid and do nothing.
    grid_frame_ = nullptr;
    grid_ = nullptr;
    frame->on_close = nullptr;
    mdi_->removeSubWindow(frame);
    // Deletion waits for the event loop because this may be running inside the window's own close
    // handler. removeSubWindow does not delete the window, so it has to be done here.
    frame->deleteLater();
    refresh_actions();
}

void CMainFrame::row_changed(int row) {
    if (grid_) grid_->refresh_row(row);
}

void CMainFrame::status_changed(int row) {
    if (grid_) grid_->refresh_status(row);
}

// Calls nest, and only the outermost pair switches the state. If a command has raised the depth to
// 1, grid_opened takes it to 2 and back to 1, and the program stays busy. An off without an on is
// ignored.
void CMainFrame::wait_cursor(bool on) {
    if (on) {
        if (wait_depth_++ == 0) set_busy(true);
    } else if (wait_depth_ > 0 && --wait_depth_ == 0) {
        set_busy(false);
    }
}

// Reached only through wait_cursor, which keeps override and restore of the cursor in pairs. Since
// events are handled during a command, menus, toolbar and child windows are disabled to keep a
// second command from starting.
void CMainFrame::set_busy(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Forgets the last command's figures. The bar and button are not shown here but at the
        // first progress report, so short commands do not flash them.
        progress_state_ = {};
    } else {
        QApplication::restoreOverrideCursor();
        progress_bar_->hide();
        stop_button_->hide();
    }
    menuBar()->setEnabled(!on);
    if (QToolBar* bar = findChild<QToolBar*>("toolbar")) bar->setEnabled(!on);
    // The messages window stays enabled so that it can be scrolled and read during a command.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w != messages_frame_) w->setEnabled(!on);
}

void CMainFrame::bring_messages_to_top() {
    // Closing only hides this window, so it may need showing before it can be raised.
    messages_frame_->show();
    messages_frame_->raise();
}

void CMainFrame::bring_grid_to_top() {
    if (!grid_frame_) return;
    // Also restores a minimized or maximized grid to its normal size.
    grid_frame_->showNormal();
    grid_frame_->raise();
}

void CMainFrame::progress(std::string_view what, int done, int total) {
    progress_state_.what = std::string(what);
    progress_state_.done = done;
    progress_state_.total = total;
    // A new step starts with no part done; otherwise the previous step's array figures would push
    // the bar too far.
    progress_state_.array_done = progress_state_.array_total = 0;
    update_progress();
}

// Refines the current step without touching `done` and `total`, so it can be reported often
// between two calls of progress.
void CMainFrame::array_progress(std::string_view device, std::string_view work, int done, int total) {
    progress_state_.device = std::string(device);
    progress_state_.work = std::string(work);
    progress_state_.array_done = done;
    progress_state_.array_total = total;
    update_progress();
}

// Joins both levels into one bar of 1000 units. With step count done = 2 of 6 and the array at 50
// of 100, the value is 1000 * 2.5 / 6 = 416 and the text reads "3 of 6" after the step's name,
// followed by device and work.
void CMainFrame::update_progress() {
    const auto& p = progress_state_;
    constexpr int kScale = 1000;
    int value = 0;
    QString text;
    if (p.total > 0) {
        const double within = p.array_total > 0 ? static_cast<double>(p.array_done) / p.array_total : 0.0;
        value = static_cast<int>(kScale * (p.done + within) / p.total);
        // The step is counted from 1 and capped, so the final report with done equal to total
        // reads "6 of 6", not "7 of 6".
        text =
            QString("%1 %2 of %3").arg(QString::fromStdString(p.what)).arg(std::min(p.done + 1, p.total)).arg(p.total);
    } else if (p.array_total > 0) {
        value = kScale * p.array_done / p.array_total;
    }
    // Device and work are named only while the array is unfinished; the colon is left out when no
    // step text comes before it.
    if (p.array_total > 0 && p.array_done < p.array_total)
        text += QString(text.isEmpty() ? "%1 %2" : ": %1 %2")
                    .arg(QString::fromStdString(p.device), QString::fromStdString(p.work));
    progress_bar_->setRange(0, kScale);
    progress_bar_->setValue(std::clamp(value, 0, kScale));
    progress_bar_->setFormat(text);
    // A report that arrives when nothing is busy updates the figures but does not bring up the bar
    // or the button, since no set_busy(false) would follow to hide them.
    if (busy()) {
        progress_bar_->show();
        stop_button_->setVisible(stoppable_);
    }
    // Repaints the bar and delivers a click on Stop while the command holds the event loop.
    QApplication::processEvents();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // While busy, a command is still on the call stack beneath this event, so closing is refused
    // outright; otherwise shut_down decides, and a false answer keeps the window open.
    if (busy() || !shut_down(*session_)) {
        event->ignore();
        return;
    }
    // Runs once more after shut_down, so whatever shutting down did to a simulated board is saved
    // too.
    if (options_.after_command) options_.after_command();
    event->accept();
}

}  // namespace torvex::shell::gui
