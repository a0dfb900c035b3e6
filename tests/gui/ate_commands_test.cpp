// Generate ATE Vectors and Simulate ATE Testing from the menu, as a person uses their dialogs: the fields
// reach the commands' options, refused values keep the dialog open with their message, a generation from
// a saved stream writes the vector files, a replay reports in the messages window and stops at Stop.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/commands/chain_commands.h"
#include "shell/gui/ate_dialogs.h"
#include "shell/gui/messages_window.h"
#include "tests/gui/fuse_files.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// The ids are cast once here because run_command() and action() are called with plain ints.
constexpr int kGenerateAte = static_cast<int>(CommandId::generate_ate);
constexpr int kSimulateAte = static_cast<int>(CommandId::simulate_ate);

// ASSERT_NE needs a void function and returns only from this helper, so after a missing field the
// test goes on with the field unset. setText() replaces whatever the field held, including values
// kept from an earlier opening.
void type_into(QWidget* dialog, const char* field, const std::string& text) {
    auto* edit = dialog->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(QString::fromStdString(text));
}

// A function that returns a value can't use ASSERT_NE, so a missing button is recorded as a
// failure and null is returned. Callers click the result directly, so the name must exist in the
// dialog.
QPushButton* button(QWidget* dialog, const char* name) {
    auto* b = dialog->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Returns everything the window holds, not just the last command's output. A check that some text
// is absent therefore covers the rig's whole life.
std::string messages(GuiRig& rig) {
    return rig.frame.messages()->toPlainText().toStdString();
}

// A chain stream built and saved through the menu, as Generate ATE Vectors' source.
std::string saved_chain_stream(GuiRig& rig) {
    // The count of 2 has to match the two-device board the caller built its rig with.
    EXPECT_TRUE(scan_and_fill_rows(rig, 2, "zanKMR4210"));
    rig.frame.run_command(static_cast<int>(CommandId::stream_build));
    const std::string isp = rig.dir.file("chain.isp");
    // The answer is queued before the command runs, because run_command() returns only after its
    // file dialog has been answered.
    rig.modals.choose_file(isp);
    rig.frame.run_command(static_cast<int>(CommandId::stream_save));
    EXPECT_TRUE(std::filesystem::exists(isp)) << messages(rig);
    return isp;
}

// The scripted steps are consumed inside the single run_command() call: the save question is
// answered, the options dialog is filled in, and its Browse button opens the file dialog on top of
// it. Everything after that call examines what the finished generation left behind.
TEST(GenerateAteVectors, TheDialogsFieldsBuildTheFilesFromASavedStream) {
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210"}));
    const std::string isp = saved_chain_stream(rig);
    // The extension is typed on purpose: the file expected below is BOARD10.tst, which is BOARD1
    // without .VEC, then file number 0, then .tst.
    const std::string base = rig.dir.file("BOARD1.VEC");
    bool progress_shown = false, wait_cursor = false, stop_offered = false;
    // Each value change overwrites the three flags, so they hold the state at the last change, not
    // whether it was ever true. The bar, the cursor and the Stop label must therefore still be in
    // place when the final progress value is set.
    QObject::connect(rig.frame.progress_bar(), &QProgressBar::valueChanged, [&] {
        progress_shown = rig.frame.progress_bar()->isVisible();
        // overrideCursor() is null when no override is active, so it is tested before its shape is
        // read.
        wait_cursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // The main window is blocked behind the modal dialog, so the dialog's own Cancel is the Stop.
        const QWidget* dialog = QApplication::activeModalWidget();
        const auto* cancel = dialog ? dialog->findChild<QPushButton*>("cancel") : nullptr;
        stop_offered = cancel && cancel->text() == "Stop" && cancel->isEnabled();
    });
    // Saving the stream has already shown dialogs of its own, so the ones this command opens are
    // counted from here.
    const std::size_t before = rig.modals.shown.size();
    rig.modals.press(QMessageBox::No);  // the save question: the scanned setup is modified
    // The checks inside this step run while the dialog is open; once run_command() returns, its
    // widgets may no longer be used.
    rig.modals.then([&](QWidget* dialog) {
        dialog->findChild<QComboBox*>("tester_type")->setCurrentIndex(kZanPatternType);
        type_into(dialog, "max_vectors", "0");
        type_into(dialog, "output_base", base);
        type_into(dialog, "hp3065_cycle", "12");
        dialog->findChild<QCheckBox*>("disable_blank_check")->setChecked(true);
        button(dialog, "browse")->click();  // answered by the file step below
        // The click on Browse returns only after the nested file dialog has closed, so the chosen
        // path can be read at once.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("source_file")->text().toStdString(), isp);
        // The whole generation runs inside this click, which is why the next line can already
        // expect a closed dialog.
        button(dialog, "ok")->click();
        EXPECT_FALSE(dialog->isVisible()) << "OK after a build closes the dialog";
    });
    rig.modals.choose_file(isp);
    rig.frame.run_command(kGenerateAte);
    // Both assertions stop the test here if a dialog was missing or extra, since the lines below
    // index exactly three new entries.
    ASSERT_TRUE(rig.modals.idle());
    ASSERT_EQ(rig.modals.shown.size(), before + 3);
    EXPECT_EQ(rig.modals.shown[before].title, "Save Configuration Setup");
    EXPECT_EQ(rig.modals.shown[before + 1].title, "ATE Vector File Options");
    EXPECT_EQ(rig.modals.shown[before + 2].title, "Open  .ISP  File");

    EXPECT_EQ(rig.frame.grid(), nullptr) << "the command closes the grid";
    EXPECT_FALSE(rig.session().stream_stale);
    EXPECT_NE(messages(rig).find("Operation Build ATE File: Success.\n\n1 file(s) built."), std::string::npos)
        << messages(rig);
    // If the file was not made, the stream fails to open and the text stays empty, so the two
    // searches below report it.
    std::ifstream vectors(rig.dir.file("BOARD10.tst"));
    std::stringstream text;
    text << vectors.rdbuf();
    EXPECT_NE(text.str().find("N$  2 ISP devices in the daisychain."), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("N Total zanPATTERN count = "), std::string::npos);
    EXPECT_TRUE(progress_shown);
    EXPECT_TRUE(wait_cursor);
    EXPECT_TRUE(stop_offered) << "Stop is offered while the files are written";
    EXPECT_FALSE(rig.frame.busy());

    const AteOptions& kept = rig.frame.ate_options();
    EXPECT_EQ(kept.tester_type, kZanPatternType);
    EXPECT_EQ(kept.max_vectors, "0");
    // The base is kept as typed, with its .VEC, although the file name was formed without it.
    EXPECT_EQ(kept.output_base, base);
    EXPECT_EQ(kept.source_file, isp);
    EXPECT_EQ(kept.hp3065_cycle, "12");
    EXPECT_TRUE(kept.disable_blank_check);

    // The next opening starts from the values the OK left.
    std::string reopened_base;
    // No answer to a save question is queued this time: the first run closed the grid, and the
    // options dialog is expected straight away.
    rig.modals.then([&](QWidget* dialog) {
        reopened_base = dialog->findChild<QLineEdit*>("output_base")->text().toStdString();
        button(dialog, "cancel")->click();
    });
    rig.frame.run_command(kGenerateAte);
    EXPECT_EQ(reopened_base, base);
}

// The header file is the box left empty. The stream named as the source is never created in this
// test, so the message expected below has to come from the check of the boxes, not from opening
// that file.
TEST(GenerateAteVectors, AMissingNeededBoxIsSaidAndTheDialogStaysOpen) {
    GuiRig rig(board_text({"zanKMR4210"}));
    bool open_after_ok = false;
    rig.modals.then([&](QWidget* dialog) {
        dialog->findChild<QComboBox*>("tester_type")->setCurrentIndex(0);  // HP3070 needs a header file
        type_into(dialog, "output_base", rig.dir.file("B"));
        type_into(dialog, "source_file", rig.dir.file("chain.isp"));
        button(dialog, "ok")->click();
        // Visibility is sampled before Cancel, because afterwards the dialog is closed whether or
        // not OK was refused.
        open_after_ok = dialog->isVisible();
        button(dialog, "cancel")->click();
    });
    rig.frame.run_command(kGenerateAte);
    EXPECT_TRUE(open_after_ok);
    EXPECT_NE(messages(rig).find("Values not entered in all boxes that are needed."), std::string::npos);
    EXPECT_EQ(messages(rig).find("Operation Build ATE File"), std::string::npos);
    EXPECT_EQ(rig.frame.ate_options().output_base, "") << "a refused OK keeps nothing";
}

TEST(GenerateAteVectors, CancelAtTheSaveQuestionKeepsTheGridAndOpensNoDialog) {
    GuiRig rig(board_text({"zanKMR4210"}));
    ASSERT_TRUE(scan_board(rig.session()));
    // The edit marks the setup as modified, which is what brings up the save question.
    rig.session().setup().edit_operation(1, OperationCode::erase);
    rig.modals.press(QMessageBox::Cancel);
    rig.frame.run_command(kGenerateAte);
    // Exactly one dialog means the options dialog never followed the cancelled question.
    ASSERT_EQ(rig.modals.shown.size(), 1u);
    EXPECT_EQ(rig.modals.shown[0].title, "Save Configuration Setup");
    ASSERT_NE(rig.frame.grid(), nullptr);
    EXPECT_TRUE(rig.session().setup().modified);
}

TEST(SimulateAteTesting, ANumberOfFilesOutOfRangeIsRefusedAndSelected) {
    GuiRig rig(board_text({"zanKMR4210"}));
    rig.session().engine().find_cable_port();
    bool open_after_ok = false, selected = false;
    rig.modals.then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("file_count")->text(), "1") << "the initial number of files";
        type_into(dialog, "base_name", rig.dir.file("B"));
        // One above the upper limit of 5000 named in the message.
        type_into(dialog, "file_count", "5001");
        button(dialog, "ok")->click();  // the range box is answered by the script
        open_after_ok = dialog->isVisible();
        // The selected text equals the whole entry, so the next typing replaces the refused
        // number.
        selected = dialog->findChild<QLineEdit*>("file_count")->selectedText() == "5001";
        button(dialog, "cancel")->click();
    });
    rig.frame.run_command(kSimulateAte);
    EXPECT_TRUE(open_after_ok);
    EXPECT_TRUE(selected);
    // Entry 0 is the options dialog itself; entry 1 is the range message raised over it.
    ASSERT_EQ(rig.modals.shown.size(), 2u);
    EXPECT_EQ(rig.modals.shown[1].title, "ATE Download Simulation");
    EXPECT_EQ(rig.modals.shown[1].text, "Please enter an integer between 0 and 5000.");
    EXPECT_EQ(messages(rig).find("ATE Download"), std::string::npos);
}

// One vector that the released board's SDO (high) meets or misses.
TEST(SimulateAteTesting, TheReplaysResultIsWrittenInTheMessagesWindow) {
    struct Case {
        const char* vector;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"1000H\n",
         {"Downloading ATE Vectors From File ", "ATE Download: Successful From File ",
          "End ATE Download: Successful."}},
        {"1000L\n", {"SDO = H, expected L", "ATE Download: Fail From File ", "End ATE Download: Failed."}},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the first case's messages from satisfying the second
        // case's searches.
        GuiRig rig(board_text({"zanKMR4210"}));
        rig.session().engine().find_cable_port();
        // The name is the base B, file number 0 and .tst, the first and only file when the count
        // is 1.
        rig.dir.write("B0.tst", c.vector);
        rig.modals.then([&](QWidget* dialog) {
            type_into(dialog, "base_name", rig.dir.file("B.tst"));
            type_into(dialog, "file_count", "1");
            button(dialog, "ok")->click();
        });
        rig.frame.run_command(kSimulateAte);
        for (const std::string& line : c.said)
            EXPECT_NE(messages(rig).find(line), std::string::npos) << c.vector << line << "\n" << messages(rig);
        // The .tst typed with the base is dropped when the options are kept, so "B.tst" comes back
        // as "B".
        EXPECT_EQ(rig.frame.simulation_options().base_name, rig.dir.file("B"));
        EXPECT_EQ(rig.frame.simulation_options().file_count, 1);
        EXPECT_FALSE(rig.frame.busy());
    }
}

// A long replay: the progress moves, and the dialog's Cancel, which reads Stop while the replay runs (the
// main window cannot be clicked behind the modal dialog), ends it before the next line; the dialog stays up
// until the replay has ended, then Cancel closes it again.
TEST(SimulateAteTesting, TheDialogsStopEndsALongReplay) {
    GuiRig rig(board_text({"zanKMR4210"}));
    rig.session().engine().find_cable_port();
    std::string file;
    for (int i = 0; i < 10000; ++i) file += "1000H\n";
    rig.dir.write("L0.tst", file);
    bool stopped = false, stayed_up = false, ok_disabled = false;
    QString progress_at_stop;
    // Null until the scripted step finds the button, so progress changes before that are ignored
    // by the handler below.
    QPushButton* cancel = nullptr;
    QObject::connect(rig.frame.progress_bar(), &QProgressBar::valueChanged, [&](int v) {
        // A value above 0 means the replay is under way, and the stopped flag limits the handler
        // to one click, on the first such change.
        if (v > 0 && !stopped && cancel && cancel->text() == "Stop") {
            stopped = true;
            progress_at_stop = rig.frame.progress_text();
            ok_disabled = !cancel->window()->findChild<QPushButton*>("ok")->isEnabled();
            // This click happens inside the replay's own progress signal. It can only ask for the
            // stop, so the dialog should still be visible on the next line.
            cancel->click();
            stayed_up = cancel->window()->isVisible();
        }
    });
    rig.modals.then([&](QWidget* dialog) {
        type_into(dialog, "base_name", rig.dir.file("L"));
        type_into(dialog, "file_count", "1");
        cancel = button(dialog, "cancel");
        button(dialog, "ok")->click();
        // The click on OK returns once the replay has ended. After a stop the dialog is still open
        // and has to be cancelled, or run_command() would not return.
        if (dialog->isVisible()) {
            EXPECT_NE(cancel->text(), "Stop") << "Cancel is itself again once the work has ended";
            cancel->click();
        }
    });
    rig.frame.run_command(kSimulateAte);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(stayed_up) << "Stop does not close the dialog while the work runs";
    EXPECT_EQ(progress_at_stop.toStdString(), rig.dir.file("L0.tst") + " (file 1 of 1), line 4097 of 10000")
        << "the status bar says where the replay stands";
    EXPECT_TRUE(ok_disabled);
    EXPECT_NE(messages(rig).find(" at line 4096:\n\n\tStopped at the user's request; the board is released.\n"
                                 "End ATE Download: Stopped."),
              std::string::npos)
        << messages(rig);
    EXPECT_EQ(messages(rig).find("vector 9001"), std::string::npos) << "the replay ended early";
    EXPECT_TRUE(rig.modals.idle());
    EXPECT_FALSE(rig.frame.busy());
    EXPECT_FALSE(rig.frame.stop_button()->isVisible());
}

TEST(AteCommands, BothAreEnabledWithAndWithoutAGrid) {
    GuiRig rig(board_text({"zanKMR4210"}));
    for (int id : {kGenerateAte, kSimulateAte}) EXPECT_TRUE(rig.frame.action(id)->isEnabled()) << id;
    ASSERT_TRUE(scan_board(rig.session()));
    // The scan goes through the session and not through a menu command, so the actions are
    // refreshed by hand before their state is read again.
    rig.frame.refresh_actions();
    for (int id : {kGenerateAte, kSimulateAte}) EXPECT_TRUE(rig.frame.action(id)->isEnabled()) << id;
}

}  // namespace
}  // namespace torvex::shell::gui::test
