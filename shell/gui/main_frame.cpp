// The main window: menus, toolbar, status bar, the grid and messages panes and the UserInterface the
// commands use.
#include "shell/gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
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
#include "shell/gui/status_progress.h"
#include "shell/gui/toolbar_icons.h"
#include "shell/gui/window_settings.h"

namespace torvex::shell::gui {

namespace {

// The grid's share of the client area when no split is remembered: two parts grid, one part messages.
constexpr int kGridShare = 2;
constexpr int kMessagesShare = 1;
// The index is shared with kLockKeys, key_labels_ and key_locks_, so the order must be the same in
// all four.
constexpr const char* kKeyNames[3] = {"CAP", "NUM", "SCRL"};
constexpr Qt::Key kLockKeys[3] = {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};

// Keeps the engine's device operations installed for as long as the window lives.
std::shared_ptr<const void> installed_operations(Engine& engine) {
    return install_device_operations(engine);
}

// "using a simulated board (...)" as a line of its own: capital first letter, full stop.
std::string sentence(std::string text) {
    // Only ASCII a to z is raised: 'u' is 117, and 117 - 97 + 65 = 85 is 'U'. Empty text stays
    // empty, and a full stop already there is not doubled.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

// The initialisers read options_, not the moved-from parameter. That works because the header
// declares options_ before settings_ and large_fonts_, and members are initialised in that order.
CMainFrame::CMainFrame(const DeviceList& devices, Engine& engine, MainFrameOptions options)
    : options_(std::move(options)),
      settings_(std::make_unique<WindowSettings>(options_.settings_file)),
      large_fonts_(options_.large_fonts.value_or(system_font_is_large())) {
    // The operations are in place before the session is given the engine. Being the first member
    // declared, operations_ is also the last one released.
    operations_ = installed_operations(engine);
    stream_ = std::make_unique<StreamCommands>(stream::install_stream_operations(engine));
    // The session gets this window as its UserInterface while messages_ is still null, so no
    // message may be shown before create_messages_window() has run.
    session_ = std::make_unique<ShellSession>(devices, engine, *this);
    QString title = kMainTitle;
    // The title bar says "simulated" where no window manager's cut of a long title reaches it.
    const std::string& notice = options_.simulated_title.empty() ? options_.simulated_notice : options_.simulated_title;
    if (!notice.empty()) title += " - " + QString::fromStdString(notice);
    setWindowTitle(title);
    setWindowIcon(program_icon());
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("panes");
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    connect(splitter_, &QSplitter::splitterMoved, this, &CMainFrame::keep_splitter);
    // Menus come first: they create the actions that the toolbar then shares.
    build_menus();
    build_toolbar();
    build_status_bar();
    create_messages_window();
    place_window();
    // Installed on the application, not on this window, so lock keys are noticed whichever of the
    // program's windows has the focus.
    qApp->installEventFilter(this);
    refresh_actions();
}

CMainFrame::~CMainFrame() {
    // Taken off first, so no event reaches eventFilter while the window is being taken apart.
    qApp->removeEventFilter(this);
    // The session goes before the windows it talks to.
    session_.reset();
}

// Walks the flat menu table with two pointers as its state: the menu being filled, and the submenu
// open in it or null. Lines go to the submenu while one is open. The table must begin with a menu
// line, since `menu` starts as null, and submenus do not nest: each is added to the menu itself.
void CMainFrame::build_menus() {
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    for (const MenuLine& line : main_menu()) {
        QMenu* into = submenu ? submenu : menu;
        switch (line.kind) {
            case MenuKind::menu:
                menu =
                    menuBar()->addMenu(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
                // The rules are asked again whenever a menu opens, so it shows the state of that
                // moment.
                connect(menu, &QMenu::aboutToShow, this, &CMainFrame::refresh_actions);
                submenu = nullptr;
                break;
            case MenuKind::submenu:
                submenu = menu->addMenu(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
                break;
            case MenuKind::end_submenu: submenu = nullptr; break;
            case MenuKind::separator: into->addSeparator(); break;
            case MenuKind::item: {
                // The Exit line marks the place, so this submenu is not in the table. It gets no
                // id either and stays out of actions_, which keeps refresh_actions() away from it.
                if (line.id == static_cast<int>(CommandId::app_exit)) {
                    // The setups opened last, above Exit as document programs keep them.
                    recent_menu_ = into->addMenu("Recent &Setups");
                    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::show_recent_setups);
                    into->addSeparator();
                }
                auto* action =
                    into->addAction(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
                action->setData(line.id);
                action->setIcon(command_icon(line.id));
                // The toolbar shows the same action and keeps the icon; only the menu goes
                // without.
                action->setIconVisibleInMenu(false);
                // Only the pointer is passed, so the prompt must be zero-terminated; the menu
                // texts above are passed with their length.
                QString prompt = QString::fromUtf8(command_prompt(line.id).data());
                action->setStatusTip(prompt);
                // A copy for the lambda, which is called long after the loop has moved on from
                // `line`.
                const int id = line.id;
                connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
                actions_[id] = action;
                break;
            }
        }
    }
    // action() gives null for an id it does not know, so the menu table must hold these five
    // commands.
    action(static_cast<int>(CommandId::file_new))->setShortcut(QKeySequence("Ctrl+N"));
    action(static_cast<int>(CommandId::file_open))->setShortcut(QKeySequence("Ctrl+O"));
    action(static_cast<int>(CommandId::file_save))->setShortcut(QKeySequence("Ctrl+S"));
    action(static_cast<int>(CommandId::help_index))->setShortcut(QKeySequence(Qt::Key_F1));
    action(static_cast<int>(CommandId::help_using))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
}

// An id of 0 stands for a separator. Any other must be in the menu table, because the button is
// the menu's own QAction: enabling or disabling it changes both places at once.
void CMainFrame::build_toolbar() {
    QToolBar* bar = addToolBar("Toolbar");
    bar->setObjectName("toolbar");
    bar->setMovable(false);
    bar->setIconSize(QSize(22, 22));
    for (int id : toolbar_buttons()) {
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(action(id));
    }
}

void CMainFrame::build_status_bar() {
    QStatusBar* bar = statusBar();
    idle_prompt_ = new QLabel(QString::fromUtf8(kIdlePrompt.data()), bar);
    // The stretch of 1 gives the prompt the free width. The permanent widgets added below sit at
    // the right, where status tips do not cover them.
    bar->addWidget(idle_prompt_, 1);
    status_progress_ = new StatusProgress(bar);
    connect(status_progress_, &StatusProgress::stop_clicked, this, [this] { session_->request_stop(); });
    bar->addPermanentWidget(status_progress_);
    for (int i = 0; i < 3; ++i) {
        key_labels_[i] = new QLabel(kKeyNames[i], bar);
        key_labels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // All three labels get at least the room of "SCRL" and 10 pixels more, so the shorter
        // names do not make narrower boxes.
        key_labels_[i]->setMinimumWidth(key_labels_[i]->fontMetrics().horizontalAdvance("SCRL") + 10);
        key_labels_[i]->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(key_labels_[i]);
    }
    show_key_indicators();
}

// A lock that is off is shown as a disabled, greyed label.
void CMainFrame::show_key_indicators() {
    for (int i = 0; i < 3; ++i) key_labels_[i]->setEnabled(key_locks_[i]);
}

// Sees the events of the whole application and only watches: the base class's answer is returned,
// so no key is swallowed here.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key press its widget ignores is offered to the parents in turn, and the filter sees
        // each delivery. Counting only the one to the focus widget toggles the lock once per
        // press; without it two deliveries would cancel out. Auto-repeat is left out for the same
        // reason.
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
    messages_frame_ = new ChildFrame(ChildFrame::Kind::pane, splitter_);
    messages_frame_->setWidget(messages_);
    messages_frame_->setWindowTitle("Messages");
    messages_frame_->setWindowIcon(program_icon());
    // show_message() uses messages_ without a test, so the pane has to survive being closed.
    messages_frame_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing hides it; Window > Show Messages brings it back, so texts never reach only the log.
    messages_frame_->on_close = [this] {
        messages_frame_->hide();
        return false;
    };
    splitter_->addWidget(messages_frame_);
}

void CMainFrame::start() {
    // Comes before start_session() so that the simulated board is named ahead of whatever the
    // start-up reports.
    if (!options_.simulated_notice.empty()) session_->show_message(sentence(options_.simulated_notice) + "\r\n");
    start_session(*session_);
    refresh_actions();
}

// Looks up with find, so an unknown id gives null and adds no entry to the map.
QAction* CMainFrame::action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::refresh_actions() {
    for (auto& [id, act] : actions_) {
        // These four open or show windows of the frame itself. They are not put to
        // command_enabled(), so nothing here disables them.
        if (id == kShowMessagesId || id == kShowHistoryId || id == kShowProductionLineId || id == kShowGangId) continue;
        act->setEnabled(command_enabled(*session_, static_cast<CommandId>(id)));
    }
}

// UserInterface -----------------------------------------------------------------------------------

void CMainFrame::show_message(std::string_view text) {
    messages_->append_text(text);
    // A command runs on the GUI thread and holds up the event loop. Handling events here lets the
    // new text be painted and a click on Stop arrive; set_busy() has disabled the menus and
    // toolbar, so no second command can be started that way.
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

std::optional<int> CMainFrame::ask_device_count() {
    NewConfigDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.count();
}

void CMainFrame::grid_opened(std::string_view title) {
    // One grid at a time: a call while one is open changes nothing, not even the title.
    if (grid_frame_) return;
    wait_cursor(true);
    const bool stream_form = session_->grid_mode() == GridMode::loaded_stream;
    grid_ = new configW(session_->setup(), stream_form, large_fonts_);
    grid_frame_ = new ChildFrame(ChildFrame::Kind::pane);
    grid_frame_->setObjectName("grid_pane");
    grid_frame_->setAttribute(Qt::WA_DeleteOnClose);
    grid_frame_->setWidget(grid_);
    grid_frame_->setWindowTitle(qt_text(title));
    grid_frame_->on_close = [this] {
        // A running command may be using the setup, so the grid cannot be closed under it.
        if (busy()) return false;
        // If save_prompt() says no, the grid and its setup stay as they are.
        if (!save_prompt(*session_)) return false;
        session_->close_grid();
        grid_closed();  // a grid without a setup (a stream file that did not load) goes too
        return false;   // grid_closed has destroyed the window already
    };
    // Index 0 puts the grid above the messages, and the splitter becomes the frame's parent. It
    // has to be in before restoreState(), which sets the sizes of the panes present.
    splitter_->insertWidget(0, grid_frame_);
    if (!splitter_->restoreState(settings_->splitter())) {
        // Reached when there is no usable remembered split. A height of 600 gives 600 * 2 / 3 =
        // 400 for the grid and 200 for the messages; a splitter with no height yet counts as 2.
        const int room = std::max(splitter_->height(), 2);
        splitter_->setSizes(
            {room * kGridShare / (kGridShare + kMessagesShare), room * kMessagesShare / (kGridShare + kMessagesShare)});
    }
    grid_frame_->show();
    grid_->build_rows();
    // Connected only after the rows are built, so nothing signalled while they are filled can be
    // taken for a person's edit.
    connect_grid();
    grid_->setFocus();
    wait_cursor(false);
    refresh_actions();
}

// Each signal goes to a shell/commands routine that changes the session's setup, and the actions
// are refreshed after it, since an edit can change what is allowed. The connections end with the
// grid, so every new grid needs this call.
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
    connect(grid_, &configW::file_dropped, this, [this](int row, const QString& path) {
        // Events are handled during a run, so a drop can arrive in the middle of one; it is
        // ignored and the setup stays unchanged.
        if (busy()) return;
        edit_row_file(*session_, row, path.toStdString());
        if (grid_) grid_->refresh_row(row);  // the field shows the file as if typed
        refresh_actions();
    });
}

void CMainFrame::grid_title(std::string_view title) {
    if (grid_frame_) grid_frame_->setWindowTitle(qt_text(title));
}

void CMainFrame::grid_closed() {
    // May be called twice for one closing, by the session and by the frame's on_close; the second
    // call finds no frame and stops here.
    if (!grid_frame_) return;
    ChildFrame* frame = grid_frame_;
    // Both pointers are cleared before the frame is taken down, so row_changed(), grid_title() and
    // the rest already see that there is no grid.
    grid_frame_ = nullptr;
    grid_ = nullptr;
    frame->on_close = nullptr;
    frame->hide();
    frame->setParent(nullptr);  // out of the splitter now: the messages take the whole client area
    // Not deleted at once, because this can run inside the frame's own close handling; the event
    // loop deletes it later.
    frame->deleteLater();
    refresh_actions();
}

void CMainFrame::row_changed(int row) {
    // Without a grid there is nothing to redraw, and the change is in the setup anyway.
    if (grid_) grid_->refresh_row(row);
}

void CMainFrame::status_changed(int row) {
    if (grid_) grid_->refresh_status(row);
}

// Calls nest, and only the outermost pair switches the state. If a command turns it on and
// grid_opened() does so again inside it, the depth goes 1, 2, 1, 0 and set_busy() runs only at the
// first and last step. A surplus "off" at 0 is ignored, so the depth never goes negative.
void CMainFrame::wait_cursor(bool on) {
    if (on) {
        if (wait_depth_++ == 0) set_busy(true);
    } else if (wait_depth_ > 0 && --wait_depth_ == 0) {
        set_busy(false);
    }
}

void CMainFrame::set_busy(bool on) {
    if (on) {
        // Qt stacks override cursors, so each one set needs exactly one restore; the depth count
        // in wait_cursor() sees to that.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // stop_tip_ is read here, so it must be set before the wait cursor goes on.
        status_progress_->begin(stop_tip_);
        idle_prompt_->hide();  // its room goes to the progress text
    } else {
        QApplication::restoreOverrideCursor();
        status_progress_->end();
        idle_prompt_->show();
    }
    menuBar()->setEnabled(!on);
    // Found by the object name that build_toolbar() gives it; the two strings must stay the same.
    if (QToolBar* bar = findChild<QToolBar*>("toolbar")) bar->setEnabled(!on);
    // The messages pane stays enabled, so its text can still be scrolled and read during a run.
    for (ChildFrame* w : findChildren<ChildFrame*>())
        if (w != messages_frame_) w->setEnabled(!on);
    if (!on && close_after_run_) {
        // Reset before the close is queued, so one choice closes the window once and does not
        // carry over to a later run.
        close_after_run_ = false;
        QTimer::singleShot(0, this, &QWidget::close);  // once the command has returned
    }
}

void CMainFrame::bring_messages_to_top() {
    // In the splitter no other pane can cover this one, so showing it if hidden is enough.
    messages_frame_->show();
}

void CMainFrame::bring_grid_to_top() {
    if (grid_frame_) grid_frame_->show();
}

void CMainFrame::progress(std::string_view what, int done, int total) {
    // Reports outside a run are dropped: the progress display is in use only between begin() and
    // end() in set_busy().
    if (busy()) status_progress_->progress(what, done, total);
}

void CMainFrame::array_progress(std::string_view device, std::string_view work, int done, int total) {
    if (busy()) status_progress_->array_progress(device, work, done, total);
}

QProgressBar* CMainFrame::progress_bar() const {
    return status_progress_->bar();
}

QPushButton* CMainFrame::stop_button() const {
    return status_progress_->stop_button();
}

QString CMainFrame::progress_text() const {
    return status_progress_->text_label()->text();
}

}  // namespace torvex::shell::gui
