// The dialogs as a person uses them: Port Assignment's live test and Cancel, New Configuration's range,
// About; the single instance; a long command's progress and Stop.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "shell/commands/chain_commands.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/config_window.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/single_instance.h"
#include "shell/gui/small_dialogs.h"
#include "tests/gui/fuse_files.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// Drives the main frame by command number against a board described in text, and reads back the
// session, the engine's port context, the messages window and the boxes shown. Handlers and
// answers queued on rig.modals act while run_command is still inside the dialog, so they must be
// queued before the command and in the order the windows appear. The progress tests hook the bar's
// valueChanged signal in the same way to press Stop in the middle of a run. The single-instance
// tests need no rig and share only a temporary folder between two objects.
TEST(PortDialog, PickingAPortWithoutTheCableShowsTheBoxAndReturnsToLpt1) {
    GuiRig rig(board_text({"4210"}));
    rig.session().engine().find_cable_port();
    std::string shown_after_pick;
    rig.modals.then([&](QWidget* w) {
        auto* list = w->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText(), "LPT1");
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so the signal is raised by hand with the same index.
        list->setCurrentIndex(1);
        Q_EMIT list->activated(1);  // as a person's pick reports it
        // Read as soon as the signal returns: the list must already be back at LPT1 before OK is
        // pressed.
        shown_after_pick = list->currentText().toStdString();
        w->findChild<QPushButton*>("ok")->click();
    });
    rig.frame.run_command(32774);
    // Entry 0 is the port dialog itself and entry 1 the error box, so the checks below need at
    // least two.
    ASSERT_GE(rig.modals.shown.size(), 2u);
    EXPECT_EQ(rig.modals.shown[1].title, "Port Error");
    EXPECT_EQ(rig.modals.shown[1].text, "Download cable not connected to LPT2.");
    EXPECT_EQ(shown_after_pick, "LPT1");
    EXPECT_EQ(rig.session().engine().context().lpt_number, 1);
    EXPECT_EQ(rig.session().engine().context().data_port, 0x378);
}

TEST(PortDialog, CancelAfterAPassedPickPutsThePreviousPortBack) {
    // The looped cable sits on LPT2, so this time the pick of index 1 passes its test.
    GuiRig rig(board_text({"4210"}, "cable looped\nport LPT2\n"));
    // Makes LPT1 the port to go back to, although the cable is on the other one.
    rig.session().engine().select_lpt_port(1);
    rig.modals.then([&](QWidget* w) {
        auto* list = w->findChild<QComboBox*>();
        list->setCurrentIndex(1);
        Q_EMIT list->activated(1);
        EXPECT_EQ(list->currentText(), "LPT2");
        // Without this check the test would also pass if the pick had never reached the engine and
        // Cancel had nothing to undo.
        EXPECT_EQ(rig.session().engine().context().data_port, 0x278) << "the test has moved the addresses";
        w->findChild<QPushButton*>("cancel")->click();
    });
    rig.frame.run_command(32774);
    EXPECT_EQ(rig.session().engine().context().lpt_number, 1);
    EXPECT_EQ(rig.session().engine().context().data_port, 0x378);
}

TEST(NewConfigurationDialog, OutOfRangeCountsStayOpenAndSixtyIsTaken) {
    GuiRig rig(board_text({"4210"}));
    rig.modals.then([&](QWidget* w) {
        auto* dialog = qobject_cast<NewConfigDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // 61 is one above the highest count taken, 0 is too few and x is no number; all three go
        // the same way.
        for (const char* refused : {"0", "61", "x"}) {
            dialog->count_field()->setText(refused);
            // Queued before accept, because the message box opens and waits inside that call.
            rig.modals.press(QMessageBox::Ok);  // the range message
            dialog->accept();
            EXPECT_TRUE(dialog->isVisible()) << refused;
            // The refused text stays selected, so the next thing typed replaces it.
            EXPECT_EQ(dialog->count_field()->selectedText(), refused);
        }
        dialog->count_field()->setText("60");
        dialog->accept();
    });
    rig.frame.run_command(57600);
    ASSERT_NE(rig.frame.grid(), nullptr);
    EXPECT_EQ(rig.session().setup().row_count(), 60);
    EXPECT_EQ(rig.frame.grid_frame()->windowTitle(), "New Configuration Setup");
    // The dialog opened before its three range messages, so it is the first entry.
    EXPECT_EQ(rig.modals.shown.front().title, "New Configuration");
}

TEST(AboutDialog, ShowsTheVersionText) {
    GuiRig rig(board_text({"4210"}));
    std::vector<std::string> texts;
    rig.modals.then([&](QWidget* w) {
        // Collects the text of each label, so the check does not depend on which one holds the
        // version.
        for (const QLabel* l : w->findChildren<QLabel*>()) texts.push_back(l->text().toStdString());
        w->findChild<QPushButton*>("ok")->click();
    });
    rig.frame.run_command(57664);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Fusewright Version 1.3.3"), texts.end());
}

TEST(SingleInstance, ASecondStartFindsTheFirstAndAsksItToComeUp) {
    // A fresh folder keeps the lock apart from that of a program running on the same desktop.
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    int activations = 0;
    first.on_activation_request = [&] { ++activations; };
    ASSERT_TRUE(first.acquire());
    {
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.acquire());
    }
    // The request arrives through the event loop, so the test keeps it turning for up to 100 waits
    // of 10 ms, about a second, and leaves as soon as one comes.
    for (int i = 0; i < 100 && activations == 0; ++i) QTest::qWait(10);
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, TheLockGoesWithTheProgramThatHeldIt) {
    QTemporaryDir dir;
    {
        // The inner scope destroys the holder; while it lived, a second acquire on this folder
        // would fail as in the test above.
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance next(dir.path());
    EXPECT_TRUE(next.acquire());
}

// A Run on many rows: the progress bar moves while it works, Stop ends it between rows and the board is
// released.
TEST(LongCommands, ProgressIsShownAndStopEndsTheRunBetweenRows) {
    GuiRig rig(board_text({"4210", "4210", "4210", "4210"}));
    ASSERT_TRUE(scan_board(rig.session()));
    // Rows count from 1, so the loop covers rows 1 to 4.
    for (int k = 1; k <= 4; ++k) rig.session().setup().edit_operation(k, OperationCode::erase);
    int values_seen = 0;
    bool wait_cursor = false;
    // Runs inside run_command at each change of the bar, which is the only time the busy state can
    // be seen from here.
    QObject::connect(rig.frame.progress_bar(), &QProgressBar::valueChanged, [&](int v) {
        ++values_seen;
        // overrideCursor is null when no override is set, so it is tested before its shape is
        // read. The flag keeps the state at the last change.
        wait_cursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // A value of 0 is passed over, so Stop is pressed only after some progress has been
        // reported.
        if (v > 0 && rig.frame.stop_button()->isVisible()) rig.frame.stop_button()->click();
    });
    rig.frame.run_command(32775);
    EXPECT_GT(values_seen, 0);
    EXPECT_TRUE(wait_cursor);
    const QString messages = rig.frame.messages()->toPlainText();
    EXPECT_TRUE(messages.contains("Stopped at the user's request; the board is released."));
    EXPECT_TRUE(messages.contains("Run Operation: unsuccessful."));
    // A blank status means no result was written: Stop came before row 4.
    EXPECT_EQ(rig.session().setup().row_at(4)->status, " ") << "the last row was not reached";
    EXPECT_FALSE(rig.frame.busy());
    // The wait cursor has to be taken off again on the stopped path too, or it would stay over the
    // whole program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(rig.session().engine().context().data_port, 0x378);
}

}  // namespace
}  // namespace torvex::shell::gui::test

namespace torvex::shell::gui::test {
namespace {

// Build, Save ISP File, then Load ISP File: the grid in its stream form (no rows), Run and Verify enabled
// by the loaded stream, and closing that grid puts the mode back.
TEST(StreamCommands, ALoadedStreamFileOpensTheStreamFormOfTheGrid) {
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210"}));
    ASSERT_TRUE(scan_and_fill_rows(rig, 2, "zanKMR4210"));
    ASSERT_TRUE(rig.frame.action(32782)->isEnabled());
    rig.frame.run_command(32782);
    // The build must have left a current stream, since the save below writes it; the messages are
    // printed if it did not.
    ASSERT_FALSE(rig.session().stream_stale) << rig.frame.messages()->toPlainText().toStdString();
    const std::string isp = rig.dir.file("chain.isp");
    rig.modals.choose_file(isp);
    rig.frame.run_command(32784);
    ASSERT_TRUE(std::filesystem::exists(isp));

    // Two answers in the order they are asked for: first No to saving, then the file to load.
    rig.modals.press(QMessageBox::No);  // the save question: the scanned setup is modified
    rig.modals.choose_file(isp);
    rig.frame.run_command(32785);
    ASSERT_NE(rig.frame.grid(), nullptr);
    EXPECT_EQ(rig.session().grid_mode(), GridMode::loaded_stream);
    EXPECT_TRUE(rig.frame.grid()->row_slots().empty());
    EXPECT_TRUE(rig.frame.action(32783)->isEnabled());
    EXPECT_TRUE(rig.frame.action(32795)->isEnabled());
    // The run over rows is off because this form of the grid has none.
    EXPECT_FALSE(rig.frame.action(32775)->isEnabled());

    rig.frame.grid_frame()->close();
    // Lets work that the close left in the event queue finish before the grid pointer is checked.
    QApplication::processEvents();
    EXPECT_EQ(rig.frame.grid(), nullptr);
    EXPECT_EQ(rig.session().grid_mode(), GridMode::normal);
    EXPECT_FALSE(rig.frame.action(32783)->isEnabled());
}

// The stream's Run offers Stop while it plays; Stop ends the play before the next row group, every row
// fails and the board is released.
TEST(StreamCommands, StopEndsTheStreamRunBetweenRowGroups) {
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210"}));
    ASSERT_TRUE(scan_and_fill_rows(rig, 2, "zanKMR4210"));
    rig.frame.run_command(32782);
    ASSERT_FALSE(rig.session().stream_stale) << rig.frame.messages()->toPlainText().toStdString();
    bool stopped = false;
    QObject::connect(rig.frame.progress_bar(), &QProgressBar::valueChanged, [&](int v) {
        // The bar also moves outside the play; only a text beginning with "step" counts as
        // playing.
        const bool playing = rig.frame.progress_text().startsWith("step");
        if (playing && v > 0 && !stopped && rig.frame.stop_button()->isVisible()) {
            // Set before the click, so a value change raised during the click cannot press Stop a
            // second time.
            stopped = true;
            rig.frame.stop_button()->click();
        }
    });
    rig.frame.run_command(32783);
    EXPECT_TRUE(stopped) << "Stop was offered while the stream played";
    const QString messages = rig.frame.messages()->toPlainText();
    EXPECT_TRUE(messages.contains("Operation interrupted.")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("Stopped at the user's request; the board is released."));
    // Unlike the run over rows, where an unreached row keeps its blank status, a stopped stream
    // marks both rows.
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(rig.session().setup().row_at(k)->status, "FAIL");
    EXPECT_FALSE(rig.frame.busy());
    EXPECT_FALSE(rig.frame.stop_button()->isVisible());
}

}  // namespace
}  // namespace torvex::shell::gui::test
