// torvex_screens: the desktop program's windows on a simulated board of eight devices, each shown on a
// real display and saved as a PNG picture of the whole screen (the window manager's captions included),
// so a person can look at every one. scripts/screens runs it under Xvfb with a window manager, at two
// screen sizes. The window state it remembers goes to its own temporary folder. Usage: torvex_screens OUTDIR
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "catalog/device_table.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/port_assignment.h"
#include "shell/gui/ate_dialogs.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/config_window.h"
#include "shell/gui/gang_dialog.h"
#include "shell/gui/gang_ports.h"
#include "shell/gui/help_window.h"
#include "shell/gui/main_frame.h"
#include "shell/gui/production_dialog.h"
#include "shell/gui/small_dialogs.h"
#include "shell/gui/status_progress.h"
#include "sim/simulated_board.h"
#include "tests/gui/fuse_files.h"
#include "tests/shell/chain_rig.h"

namespace {

using namespace torvex;
using namespace torvex::shell;
using namespace torvex::shell::gui;

QString out_dir;

void settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// The whole screen (what a person sees, window manager decorations included).
void shoot(const char* name) {
    settle();
    const QString path = out_dir + "/" + name + ".png";
    QApplication::primaryScreen()->grabWindow(0).save(path);
    std::cout << path.toStdString() << "\n";
}

// Shows `dialog` over the main window, takes the picture, closes it.
void shoot_dialog(QDialog& dialog, const char* name) {
    dialog.show();
    dialog.raise();
    shoot(name);
    dialog.hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: torvex_screens OUTDIR\n";
        return 2;
    }
    out_dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out_dir);
    torvex::test::TempDir work("torvex-screens");
    std::filesystem::current_path(work.path());

    const std::vector<std::string> chain{"zanKMR4210", "zanKMR5110", "zanTRV26M08", "zanWXS07",
                                         "zanKMR4220", "zanKMR4210", "zanWXS07",    "zanKMR5110"};
    auto board = shell::test::ChainRig::make_board(shell::test::board_text(chain));
    Engine engine(*board, *board);
    const DeviceList devices = shell::test::every_device();
    MainFrameOptions options;
    options.simulated_notice = "using a simulated board (screens.board), not real hardware";
    options.simulated_title = "simulated board (screens.board)";
    options.large_fonts = false;
    options.settings_file = (work.path() / "screens.ini").string();
    CMainFrame frame(devices, engine, options);
    frame.show();
    frame.start();
    settle();

    // The grid of eight rows, some with files and other operations.
    ShellSession& session = frame.session();
    scan_board(session);
    const std::string a = torvex::shell::gui::test::ues_fuse_file(work.path().string(), "board_a.jed", "zanKMR4210", 1);
    session.setup().edit_file(1, a);
    session.setup().edit_operation(2, OperationCode::checksum);
    session.setup().edit_operation(4, OperationCode::erase);
    session.setup().edit_operation(5, OperationCode::no_operation);
    session.setup().edit_file(
        6, torvex::shell::gui::test::ues_fuse_file(work.path().string(), "board_f.jed", "zanKMR4210", 6));
    session.setup().edit_operation(6, OperationCode::verify);
    for (int k = 1; k <= 8; ++k) frame.row_changed(k);
    frame.refresh_actions();
    shoot("main_window_grid");

    // After a Run: statuses in the grid, the messages below.
    run_operation(session);
    frame.bring_messages_to_top();
    shoot("messages_after_run");

    // Maximised: the grid and the messages take the whole screen; a setup of sixty rows shows as many as
    // fit, then scrolled a page down.
    frame.showMaximized();
    settle();
    shoot("main_window_maximised");
    session.close_grid();
    frame.grid_closed();
    session.setup().build(60);
    session.open_grid("New Configuration Setup");
    settle();
    shoot("main_window_sixty_rows");
    frame.grid()->scroll(ScrollEvent::page_down);
    shoot("main_window_sixty_rows_page_down");
    frame.showNormal();
    settle();

    // A progress report in the status bar, as a Run on the last of sixty rows makes it.
    frame.wait_cursor(true);
    frame.status_progress()->begin("Stop once the row being worked on is done");  // Run's Stop button
    frame.progress("row", 34, 60);
    frame.array_progress("zanKMR5110", "programming", 12, 40);
    shoot("status_bar_progress");
    frame.wait_cursor(false);
    session.close_grid();
    frame.grid_closed();
    scan_board(session);

    NewConfigDialog new_config(&frame);
    shoot_dialog(new_config, "dialog_new_configuration");
    PortAssignment assignment(session);
    PortDialog port(assignment, &frame);
    shoot_dialog(port, "dialog_port_assignment");
    AboutDialog about(&frame);
    shoot_dialog(about, "dialog_about");
    production::SerialOptions serial{.start = 1000, .end = 1999};
    ProductionDialog line({.serial = serial, .board_id = "PCB-7", .operator_name = "night shift"}, &frame);
    shoot_dialog(line, "dialog_production_line");
    {
        // Three boards at once from a saved setup, the second with a device that answers nothing.
        const std::string setup = (work.path() / "gang.dld").string();
        std::ofstream(setup) << "4210  PV  " << a << "\n5110  NOP\n";
        std::vector<std::string> ports;
        for (const char* name : {"line-a", "line-b", "line-c"}) {
            const std::string path = (work.path() / (std::string(name) + ".board")).string();
            std::ofstream(path) << shell::test::board_text(
                {"zanKMR4210", "zanKMR5110"}, "cable looped\n",
                {std::string(name) == "line-b" ? "security off\nno-answer\n" : "security off\n", "security off\n"});
            ports.push_back("sim:" + path);
        }
        const production::GangPortOpener opener = connected_ports({});
        GangDialog gang(
            [&](const std::vector<std::string>& given) {
                return production::run_gang({.setup = setup,
                                             .ports = given,
                                             .database = work.path() / "production.sqlite",
                                             .line = {.serial = serial},
                                             .devices = &devices,
                                             .log_folder = work.path()},
                                            opener);
            },
            &frame);
        gang.ports_field()->setPlainText(QString::fromStdString(ports[0] + "\n" + ports[1] + "\n" + ports[2]));
        gang.run();
        shoot_dialog(gang, "dialog_production_gang");
    }
    const AteOptions ate_options{
        .tester_type = kZanPatternType, .max_vectors = "5000", .output_base = "BOARD1", .source_file = "chain.isp"};
    AteOptionsDialog ate(
        ate_options, [](const AteOptions&) { return std::nullopt; }, {}, {}, &frame);
    shoot_dialog(ate, "dialog_ate_vector_file_options");
    const SimulationOptions sim_options{0, "BOARD1", 2};
    AteSimulationDialog ate_sim(sim_options, {}, {}, &frame);
    shoot_dialog(ate_sim, "dialog_ate_download_simulation");

    // A message box and a file dialog, as the commands show them.
    QTimer::singleShot(600, [] {
        if (QApplication::activeModalWidget()) shoot("box_save_question");
        if (QWidget* w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Escape);
    });
    frame.message_box("Save current configuration setup?", "Save Configuration Setup", BoxIcon::question,
                      BoxButtons::yes_no_cancel);
    QTimer::singleShot(900, [] {
        if (QApplication::activeModalWidget()) shoot("dialog_open_dld");
        if (QWidget* w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Escape);
    });
    frame.open_file_dialog({.title = "Open  .DLD  File",
                            .filter = "DLD (*.dld)|*.dld|ALL (*.*)|*.*||",
                            .default_extension = "DLD",
                            .must_exist = true});

    // The UES editor on a zanKMR4210 file, then the board UES display.
    QTimer::singleShot(300, [a] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(a));
            dialog->accept();
        }
    });
    frame.run_command(static_cast<int>(CommandId::edit_ues_hex));
    shoot("ues_editor_hex");
    frame.run_command(static_cast<int>(CommandId::board_ues_hex));
    shoot("board_ues_hex");

    HelpWindow help(&frame);
    help.show_topic(HelpWindow::Topic::contents);
    shoot("help_contents");
    help.hide();

    // Large-font mode: a window made in it on the same board, with the grid of eight rows and a Run's
    // messages.
    frame.hide();
    Engine large_engine(*board, *board);
    options.large_fonts = true;
    CMainFrame large(devices, large_engine, options);
    large.show();
    large.start();
    scan_board(large.session());
    large.session().setup().edit_file(1, a);
    large.session().setup().edit_operation(2, OperationCode::checksum);
    for (int k = 1; k <= 8; ++k) large.row_changed(k);
    run_operation(large.session());
    large.bring_grid_to_top();
    shoot("main_window_large_fonts");
    return 0;
}
