// What a person sees of a command while and after it runs: the status bar's progress text whole, the Stop
// button's word on what Stop does, the question when the window is closed during a run, names in UTF-8 in
// the messages window and in the log, message boxes as wide as their titles.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "shell/gui/messages_window.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/status_progress.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// The text stands beside the bar and is as wide as it needs, at the smallest window too.
TEST(StatusProgressText, TheWholeTextIsShownAtTheSmallestWindow) {
    GuiRig rig(board_text({"4210"}));
    rig.frame.resize(640, 480);
    const std::vector<std::pair<std::string, std::string>> reports{
        {"row", "row 35 of 60: zanKMR5110 programming"},
        {"BOARD1.PAT (file 1 of 2), line", "BOARD1.PAT (file 1 of 2), line 4097 of 10000"},
    };
    for (const auto& [what, text] : reports) {
        rig.frame.wait_cursor(true);
        rig.frame.status_progress()->begin("Stop the command");  // with its Stop button, as Run shows it
        if (what == "row") {
            rig.frame.progress(what, 34, 60);
            rig.frame.array_progress("zanKMR5110", "programming", 3, 40);
        } else {
            rig.frame.progress(what, 4096, 10000);
        }
        QApplication::processEvents();
        const QLabel* label = rig.frame.status_progress()->text_label();
        EXPECT_EQ(rig.frame.progress_text().toStdString(), text);
        EXPECT_TRUE(label->isVisible()) << text;
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text())) << text;
        EXPECT_TRUE(
            rig.frame.statusBar()->rect().contains(label->mapTo(rig.frame.statusBar(), label->rect().topRight())))
            << "inside the status bar: " << text;
        EXPECT_GT(rig.frame.progress_bar()->value(), 0);
        EXPECT_TRUE(rig.frame.stop_button()->isVisible());
        EXPECT_LE(rig.frame.stop_button()->mapTo(&rig.frame, QPoint(rig.frame.stop_button()->width(), 0)).x(),
                  rig.frame.width())
            << "Stop stays in the window";
        rig.frame.wait_cursor(false);
        EXPECT_FALSE(rig.frame.status_progress()->isVisible()) << "gone once the command has ended";
    }
}

// During a Run the Stop button says what Stop does for Run; during the stream's Run, that the devices
// are left half-programmed.
TEST(StopButton, ItsTooltipSaysWhatStopDoesForTheCommandRunning) {
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210"}));
    ASSERT_TRUE(scan_and_fill_rows(rig, 2, "zanKMR4210"));
    std::map<int, QString> tips;
    int running = 0;
    QObject::connect(rig.frame.progress_bar(), &QProgressBar::valueChanged, [&] {
        if (rig.frame.stop_button()->isVisible()) tips[running] = rig.frame.stop_button()->toolTip();
    });
    for (int id : {32775, 32782, 32783, 32776}) {
        running = id;
        rig.frame.run_command(id);
    }
    EXPECT_TRUE(tips[32775].contains("row being worked on")) << tips[32775].toStdString();
    EXPECT_TRUE(tips[32783].contains("half-programmed")) << tips[32783].toStdString();
    EXPECT_TRUE(tips[32776].contains("next row is checked")) << tips[32776].toStdString();
    EXPECT_EQ(tips.count(32782), 0u) << "Build has no Stop";
}

struct CloseCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool closed;
    friend void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }
};

class CloseDuringARun : public ::testing::TestWithParam<CloseCase> {};

// Closing the window while Run works asks whether to stop it: Yes stops the run after its row and then
// closes (the save question still comes first); No lets the run end and the window stays.
TEST_P(CloseDuringARun, AsksWhetherToStopTheRun) {
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210", "zanKMR4210"}));
    ASSERT_TRUE(scan_and_fill_rows(rig, 3, "zanKMR4210"));
    bool asked = false;
    QObject::connect(rig.frame.progress_bar(), &QProgressBar::valueChanged, [&] {
        if (asked) return;
        asked = true;
        rig.frame.close();
    });
    rig.modals.press(GetParam().answer);
    if (GetParam().closed) rig.modals.press(QMessageBox::No);  // the save question of the shut-down
    rig.frame.run_command(32775);
    for (int i = 0; i < 20 && !rig.modals.idle(); ++i) QTest::qWait(10);
    QApplication::processEvents();
    ASSERT_TRUE(asked);
    ASSERT_FALSE(rig.modals.shown.empty());
    EXPECT_EQ(rig.modals.shown.front().title, "Close Fusewright");
    EXPECT_TRUE(QString::fromStdString(rig.modals.shown.front().text).contains("Stop it and close the program?"));
    const QString messages = rig.frame.messages()->toPlainText();
    EXPECT_EQ(messages.contains("Stopped at the user's request"), GetParam().closed) << messages.toStdString();
    EXPECT_EQ(messages.contains("Index: 3,"), !GetParam().closed) << "a stopped run leaves the last row";
    if (!GetParam().closed) {
        EXPECT_EQ(rig.session().setup().row_at(3)->status, "PASS");
    }
    EXPECT_EQ(rig.frame.isVisible(), !GetParam().closed);
    EXPECT_FALSE(rig.frame.busy());
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringARun,
                         ::testing::Values(CloseCase{"yes_stops_and_closes", QMessageBox::Yes, true},
                                           CloseCase{"no_keeps_running", QMessageBox::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file name in UTF-8 reaches the messages window as its characters and the log as its bytes; a byte
// that is not UTF-8 shows escaped in the window and reaches the log unchanged.
TEST(MessagesText, Utf8NamesInTheWindowAndTheLog) {
    GuiRig rig(board_text({"zanKMR4210"}));
    ASSERT_TRUE(scan_board(rig.session()));
    const std::string name = rig.dir.file(
        "Pr\xC3\xBC"
        "fung-\xE2\x82\xAC.jed");
    rig.session().setup().edit_file(1, name);
    rig.frame.refresh_actions();
    rig.frame.run_command(32776);  // Check: the file is missing, and named
    const QString shown = rig.frame.messages()->toPlainText();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(name.c_str()))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QString::fromUtf8("Pr\xC3\x83\xC2\xBC"))) << "not decoded as Latin-1";
    const std::string log = torvex::test::read_whole(rig.session().log_path);
    EXPECT_NE(log.find(name), std::string::npos) << log;

    rig.session().open_log();
    rig.session().show_message(
        std::string("device Pr\xFC"
                    "fung\0!\r\n",
                    18));
    rig.session().close_log();
    EXPECT_TRUE(rig.frame.messages()->toPlainText().endsWith("device Pr\\xFCfung\\x00!\n"));
    EXPECT_EQ(torvex::test::read_whole(rig.session().log_path), std::string("device Pr\xFC"
                                                                            "fung\0!\r\n",
                                                                            18))
        << "the log keeps the bytes as given";
}

// A .dld whose device name holds a NUL or a Latin-1 byte: the message names it with those bytes escaped
// (a NUL used to cut the line short of "is invalid").
TEST(MessagesText, UnprintableBytesOfASetupFileShowEscaped) {
    GuiRig rig(board_text({"4210"}));
    const std::string dld = rig.dir.write("odd.dld", std::string("4210\0 PV a.jed\r\nPr\xFC"
                                                                 "f PV\r\n",
                                                                 25));
    rig.modals.choose_file(dld);
    rig.frame.run_command(57601);
    ASSERT_NE(rig.frame.grid(), nullptr);
    const QString shown = rig.frame.messages()->toPlainText();
    EXPECT_TRUE(shown.contains("In row 1 of the input file, the device 4210\\x00 is invalid.\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("In row 2 of the input file, the device Pr\\xFCf is invalid.\n")) << shown.toStdString();
}

// Every box the commands show is at least as wide as its caption needs.
TEST(MessageBoxes, AreAsWideAsTheirTitles) {
    GuiRig rig(board_text({"4210"}));
    int width = 0;
    rig.modals.then([&](QWidget* box) {
        width = box->width();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    const std::string title = "UES Update Error: the file could not be written back";
    rig.frame.message_box("Short.", title, BoxIcon::warning, BoxButtons::ok);
    EXPECT_GE(width, caption_width(QString::fromStdString(title)));
}

}  // namespace
}  // namespace torvex::shell::gui::test
