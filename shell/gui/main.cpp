// torvex: the desktop program. Options are read before any window exists, so --help works without a
// display.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "connect/connection.h"
#include "production/production_database.h"
#include "shell/commands/startup.h"
#include "shell/gui/gang_ports.h"
#include "shell/gui/main_frame.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/single_instance.h"

namespace {

using namespace torvex;
using namespace torvex::shell;

// Also returned when a second start only brings up the running program: for the caller that counts
// as success.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// For a command line or port specification that cannot be used. A device list, port or display
// that fails gives kExitFailed instead.
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: torvex [--port SPEC] [Qt options]\n"
    "\n"
    "The desktop program: configuration setups, Scan Board, Check, Run Operation and the UES windows.\n"
    "\n"
    "Choosing the port (the first that is given wins):\n"
    "  --port SPEC        sim:BOARDFILE    a simulated board, saved back to BOARDFILE after each command\n"
    "                     ppdev[:DEVICE]   a real parallel port through Linux ppdev (/dev/parport0..2 are\n"
    "                                      LPT1..3; the user must be in the lp group)\n"
    "                     direct           x86 port I/O at the PC addresses (root only)\n"
    "  TORVEX_PORT=SPEC   the same, from the environment\n"
    "  (neither)          the simulated demo board examples/boards/demo.board, never written back\n"
    "A simulated board is named in the title bar and in the first line of the Messages window.\n"
    "\n"
    "The production record of every Run Operation (docs/production.md):\n"
    "  --db FILE          the production database (else $XDG_DATA_HOME/torvex/production.sqlite)\n"
    "  --no-record        runs are not recorded\n"
    "\n"
    "  --help             this text\n"
    "  --version          the program's version\n";

// Only the device list's error box is needed before the main window exists.
class StartupBoxes final : public UserInterface {
public:
    // There is no Messages window yet, so the text is dropped.
    void show_message(std::string_view) override {}
    BoxAnswer message_box(std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons) override {
        // No window exists to own the box, hence the null parent.
        return gui::show_box(nullptr, text, title, icon, buttons);
    }
    // The three questions are answered with nullopt, the answer CMainFrame::ask_device_count gives
    // when its dialog is not accepted.
    std::optional<std::string> open_file_dialog(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::string> save_file_dialog(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<int> ask_device_count() override { return std::nullopt; }
    void grid_opened(std::string_view) override {}
    void grid_title(std::string_view) override {}
    void grid_closed() override {}
    void row_changed(int) override {}
    void status_changed(int) override {}
    void wait_cursor(bool) override {}
    void progress(std::string_view, int, int) override {}
    void array_progress(std::string_view, std::string_view, int, int) override {}
};

// Unset is not the same as empty here: an unset port lets TORVEX_PORT or the demo board decide,
// and an unset database selects default_database_path() unless no_record is set.
struct Options {
    std::optional<std::string> port;
    std::optional<std::string> database;
    bool no_record = false;
    bool help = false;
    bool version = false;
};

// Our options; Qt's own (-platform, -style, ...) are left for QApplication.
std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // --help and --version only set a flag and the loop goes on, so a mistake later in the
            // line still ends in the usage error. If both are given, main prints the help.
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--port" || arg.starts_with("--port=")) {
            std::string value;
            if (arg == "--port") {
                if (i + 1 >= argc) {
                    std::cerr << "torvex: option --port needs a value\n";
                    return std::nullopt;
                }
                // Taking the value moves i past it, so the loop does not read it as an option of
                // its own, even if it begins with a dash.
                value = argv[++i];
            } else {
                // 7 is the length of "--port=", so "--port=direct" gives "direct".
                value = arg.substr(7);
            }
            // The parsed result is only a check and is dropped; the text itself is kept, for
            // opening the connection and for the run records. A bad specification is thus refused
            // before Qt is started. If --port is repeated, the last one counts.
            if (auto choice = connect::parse_port_spec(value); !choice) {
                std::cerr << "torvex: " << choice.error() << "\n";
                return std::nullopt;
            }
            o.port = value;
        } else if (arg == "--no-record") {
            o.no_record = true;
        } else if (arg == "--db" || arg.starts_with("--db=")) {
            if (arg == "--db" && i + 1 >= argc) {
                std::cerr << "torvex: option --db needs a file name\n";
                return std::nullopt;
            }
            // 5 is the length of "--db=", so "--db=runs.sqlite" gives "runs.sqlite".
            o.database = arg == "--db" ? std::string(argv[++i]) : arg.substr(5);
            // Catches "--db=" with nothing after it and an empty quoted argument; the test above
            // sees only a --db that ends the line.
            if (o.database->empty()) {
                std::cerr << "torvex: option --db needs a file name\n";
                return std::nullopt;
            }
        } else if (arg.starts_with("--")) {
            // Qt's own options are written with one dash: a double-dash word that is not ours is a mistake.
            std::cerr << "torvex: unknown option " << arg << "\n";
            return std::nullopt;
        }
    }
    // Words with one dash and bare words have passed through without an error; main hands them to
    // QApplication.
    return o;
}

// Follows the link Linux keeps to the running program. If that cannot be read, argv[0] is used as
// typed, which may be relative or a bare name. main looks for the demo board from here.
std::filesystem::path executable_path(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(argv0) : exe;
}

// Qt ends the program with abort() (exit 134) when its platform cannot start, most often for want of a
// display. While the application is being made, such a fatal message is said as ours, and exit status 1.
void refuse_without_display(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Warnings and other lesser messages are printed and Qt carries on; only a fatal one ends the
    // program below.
    if (type != QtFatalMsg) {
        std::cerr << text.toStdString() << "\n";
        return;
    }
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset and empty are therefore treated alike.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    // With DISPLAY=:5 and no WAYLAND_DISPLAY the reason reads "DISPLAY :5 cannot be opened". If
    // both are set, DISPLAY is the one named.
    std::cerr << "torvex: no display to open the windows on";
    if (display.empty() && wayland.empty())
        std::cerr << " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    else
        std::cerr << " (" << (display.empty() ? "WAYLAND_DISPLAY " + wayland : "DISPLAY " + display)
                  << " cannot be opened)";
    std::cerr << "; torvex-cli works without one\n";
    // Returning would let Qt go on to abort(). _Exit ends at once, without running destructors or
    // exit handlers while QApplication is half made.
    std::_Exit(kExitFailed);
}

}  // namespace

// The order of the locals matters, since they are destroyed in reverse: the frame goes before the
// connection whose engine it uses, and the QApplication outlives every window.
int main(int argc, char** argv) {
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    if (options->help) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (options->version) {
        std::cout << "torvex " << TORVEX_VERSION << "\n";
        return kExitOk;
    }
    // Qt must not see our options.
    std::vector<char*> qt_args;
    // This loop must agree with parse_options: an option added there has to be dropped here too,
    // with its value. "torvex --db runs.sqlite -style fusion" leaves "torvex -style fusion".
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" || arg == "--db") {
            ++i;
            continue;
        }
        if (arg.starts_with("--port=") || arg.starts_with("--db=") || arg == "--no-record") continue;
        qt_args.push_back(argv[i]);
    }
    // Counted before the closing null is added, as argv[argc] is null by convention. QApplication
    // keeps a reference to the count and uses the array, so both are declared before it and
    // outlive it.
    int qt_argc = static_cast<int>(qt_args.size());
    qt_args.push_back(nullptr);
    // In force only while QApplication is made; afterwards the former handler is back and messages
    // go Qt's usual way.
    const QtMessageHandler qt_handler = qInstallMessageHandler(refuse_without_display);
    QApplication app(qt_argc, qt_args.data());
    qInstallMessageHandler(qt_handler);

    // Asked before the device list is read and the port opened, so a second start touches neither.
    gui::SingleInstance instance;
    if (!instance.acquire()) return kExitOk;  // the running program has been asked to come up

    StartupBoxes boxes;
    const std::optional<DeviceList> devices = load_device_list(boxes, device_list_path());
    if (!devices) return kExitFailed;

    connect::ConnectOptions connect_options;
    connect_options.port = options->port;
    if (const char* environment = std::getenv("TORVEX_PORT")) connect_options.environment = environment;
    connect_options.demo_boards = connect::demo_board_candidates(executable_path(argv[0]));
    // The callbacks below hold this pointer by reference and test it, because they are set up
    // before the frame exists. It is null until then and again after the event loop, and text that
    // arrives in those times is dropped.
    gui::CMainFrame* frame_ptr = nullptr;
    connect_options.diagnostics = [&frame_ptr](const std::string& problem) {
        if (frame_ptr) frame_ptr->show_message("\t" + problem + "\r\n");
    };
    auto connection = connect::Connection::open(connect_options);
    if (!connection) {
        std::cerr << "torvex: " << connection.error().text << "\n";
        gui::show_box(nullptr, connection.error().text, "Port Error", BoxIcon::warning, BoxButtons::ok);
        // parse_options has checked --port but not TORVEX_PORT, so a bad specification can still
        // turn up here and gets the usage status.
        return connection.error().kind == connect::ConnectErrorKind::bad_port_spec ? kExitUsage : kExitFailed;
    }
    // The first star unwraps the result, the second the pointer in it. The lambdas below capture
    // this reference, so connection must live as long as the frame.
    connect::Connection& board = **connection;

    gui::MainFrameOptions frame_options;
    frame_options.simulated_notice = board.notice();
    frame_options.simulated_title = board.title_notice();
    frame_options.after_command = [&board, &frame_ptr] {
        if (auto saved = board.save_back(); !saved && frame_ptr)
            frame_ptr->show_message("\r\nThe simulated board could not be saved: " + saved.error() + "\r\n");
    };
    if (options->database && options->no_record) {
        std::cerr << "torvex: --db and --no-record exclude each other\n" << kUsage;
        return kExitUsage;
    }
    // With --no-record the path stays empty, which the frame takes as no database.
    if (!options->no_record)
        frame_options.records.database =
            options->database ? std::filesystem::path(*options->database) : production::default_database_path();
    // Follows the order of choice: without --port and with TORVEX_PORT=direct the records say
    // "direct", and with neither "demo board".
    frame_options.records.port = options->port ? *options->port : connect_options.environment.value_or("demo board");
    // Passed as a function, so the board's clock is read at the moment it is asked for, not once
    // here.
    frame_options.records.board_ms = [&board] { return board.clock().now_ms(); };
    frame_options.gang_ports = gui::connected_ports(connect_options);
    gui::CMainFrame frame(*devices, board.engine(), frame_options);
    frame_ptr = &frame;
    // raise() does not restore a minimised window, so that comes first. An open modal dialog is
    // raised last, or it could end up behind the frame that it blocks.
    instance.on_activation_request = [&frame] {
        if (frame.isMinimized()) frame.showNormal();
        frame.raise();
        frame.activateWindow();
        if (QWidget* popup = QApplication::activeModalWidget()) popup->raise();
    };
    frame.show();
    frame.start();
    const int status = app.exec();
    // Cleared before finish(), so a problem reported from there on is not written to a window that
    // has been closed.
    frame_ptr = nullptr;
    // What goes wrong while finishing is printed only; the exit status stays that of the event
    // loop.
    for (const std::string& problem : board.finish()) std::cerr << "torvex: " << problem << "\n";
    return status;
}
