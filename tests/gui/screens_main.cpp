// torvex_screens: the desktop program's windows on a simulated board of eight devices, each shown on a
// real display and saved as a PNG picture of the screen, so a person can look at every one. scripts/screens
// runs it under Xvfb. Usage: torvex_screens OUTDIR
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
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
#include "shell/gui/help_window.h"
#include "shell/gui/main_frame.h"
#include "shell/gui/small_dialogs.h"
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

// Xvfb runs no window manager, so a top-level window has no title bar: the picture gets one drawn over
// the window's top edge, with the title the window asks for, so the title can be checked too.
void shoot_with_caption(QWidget& window, const char* name) {
    settle();
    QPixmap screen = QApplication::primaryScreen()->grabWindow(0);
    const QRect frame = window.frameGeometry();
    const int bar = window.fontMetrics().height() + 8;
    QPainter painter(&screen);
    const QRect caption(frame.left(), frame.top() - bar, frame.width(), bar);
    painter.fillRect(caption, QColor(0x2a, 0x5d, 0xa8));
    painter.setPen(Qt::white);
    painter.drawText(caption.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
    painter.end();
    const QString path = out_dir + "/" + name + ".png";
    screen.save(path);
    std::cout << path.toStdString() << "\n";
}

// Shows `dialog` over the main window, takes the picture, closes it.
void shoot_dialog(QDialog& dialog, const char* name) {
    dialog.move(120, 180);
    dialog.show();
    dialog.raise();
    shoot_with_caption(dialog, name);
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
    options.large_fonts = false;
    CMainFrame frame(devices, engine, options);
    frame.move(0, 30);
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
    shoot_with_caption(frame, "main_window_grid");

    // After a Run: statuses in the grid, the messages window on top.
    run_operation(session);
    frame.bring_messages_to_top();
    shoot_with_caption(frame, "messages_after_run");

    NewConfigDialog new_config(&frame);
    shoot_dialog(new_config, "dialog_new_configuration");
    PortAssignment assignment(session);
    PortDialog port(assignment, &frame);
    shoot_dialog(port, "dialog_port_assignment");
    AboutDialog about(&frame);
    shoot_dialog(about, "dialog_about");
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
        if (QWidget* w = QApplication::activeModalWidget()) shoot_with_caption(*w, "box_save_question");
        if (QWidget* w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Escape);
    });
    frame.message_box("Save current configuration setup?", "Save Configuration Setup", BoxIcon::question,
                      BoxButtons::yes_no_cancel);
    QTimer::singleShot(900, [] {
        if (QWidget* w = QApplication::activeModalWidget()) shoot_with_caption(*w, "dialog_open_dld");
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
    help.move(40, 40);
    help.show_topic(HelpWindow::Topic::contents);
    shoot_with_caption(help, "help_contents");
    help.hide();

    // Large-font mode: a window made in it on the same board, with the grid of eight rows and a Run's
    // messages.
    frame.hide();
    Engine large_engine(*board, *board);
    options.large_fonts = true;
    CMainFrame large(devices, large_engine, options);
    large.move(0, 30);
    large.show();
    large.start();
    scan_board(large.session());
    large.session().setup().edit_file(1, a);
    large.session().setup().edit_operation(2, OperationCode::checksum);
    for (int k = 1; k <= 8; ++k) large.row_changed(k);
    run_operation(large.session());
    large.bring_grid_to_top();
    shoot_with_caption(large, "main_window_large_fonts");
    return 0;
}
