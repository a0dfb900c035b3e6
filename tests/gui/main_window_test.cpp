// The main window: menus (texts, command numbers, separators, accelerators) in their order, the toolbar,
// the enabling rules and the status-bar prompts.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include "shell/commands/file_commands.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/config_window.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/row_slot.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// "Menu|Item text|id", "Menu|Submenu|Item text|id" and "Menu|-" for separators, as the window shows them.
void list_menu(const QMenu* menu, const std::string& path, std::vector<std::string>& out) {
    // Actions come in display order, which the listing keeps. Separators are tested first because
    // they have neither a submenu nor a number to list. A submenu adds no line of its own: its
    // text joins the path of its entries, as in "C&ommand|&Edit File UES |&HEX|32787", so an empty
    // submenu would leave no trace.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back(path + "|-");
        } else if (a->menu()) {
            list_menu(a->menu(), path + "|" + a->text().toStdString(), out);
        } else {
            // An action without a number in its data would be listed with 0, since toInt() of an
            // empty QVariant gives 0.
            out.push_back(path + "|" + a->text().toStdString() + "|" + std::to_string(a->data().toInt()));
        }
    }
}

// Each entry of the menu bar must own a menu, because list_menu reads the pointer without testing
// it.
std::vector<std::string> menu_listing(CMainFrame& frame) {
    std::vector<std::string> out;
    for (QAction* top : frame.menuBar()->actions()) list_menu(top->menu(), top->text().toStdString(), out);
    return out;
}

TEST(MainWindow, MenusHoldTheTextsIdsAndSeparatorsInOrder) {
    GuiRig rig(board_text({"4210"}));
    // The whole list is compared, so a missing, extra or moved entry fails. Texts are raw: the
    // ampersands of the mnemonics, the tab before a shortcut and the blank after "&Save" all
    // count.
    const std::vector<std::string> expected{
        "&File|&New...\tCtrl+N|57600",
        "&File|&Open...\tCtrl+O|57601",
        "&File|-",
        "&File|&Save \tCtrl+S|57603",
        "&File|Save &As...|57604",
        "&File|-",
        "&File|-",  // the recent setups' submenu, empty, stands between these two
        "&File|E&xit|57665",
        "&Configuration|&Port Assignment...|32774",
        "&Configuration|&Scan Board|32770",
        "&Configuration|&Diagnose Chain|32901",
        "C&ommand|&Check Configuration Setup|32776",
        "C&ommand|&Run Operation|32775",
        "C&ommand|&Vozov Azizivid|&Build|32782",
        "C&ommand|&Vozov Azizivid|&Verify|32795",
        "C&ommand|&Vozov Azizivid|&Run Vozov Azizivid|32783",
        "C&ommand|&Vozov Azizivid|-",
        "C&ommand|&Vozov Azizivid|&Save ISP File|32784",
        "C&ommand|&Vozov Azizivid|&Load ISP File|32785",
        "C&ommand|-",
        "C&ommand|&Edit File UES |&HEX|32787",
        "C&ommand|&Edit File UES |&ASCII|32788",
        "C&ommand|&Display Board UES|&HEX|32789",
        "C&ommand|&Display Board UES|&ASCII|32790",
        "C&ommand|-",
        "C&ommand|&Generate ATE Vectors|32780",
        "C&ommand|&Simulate ATE Testing|32794",
        "&Window|Show &Messages|32900",
        "&Window|Production &Line...|32911",
        "&Window|Production &Gang...|32912",
        "&Window|Production &History...|32910",
        "&Help|&Index|57666",
        "&Help|&Using Help|57667",
        "&Help|-",
        "&Help|&About Veltrane Semiconductor FWDL|57664",
    };
    EXPECT_EQ(menu_listing(rig.frame), expected);
    EXPECT_EQ(rig.frame.windowTitle().toStdString(), "QTN Fusewright Version 1.3.3");
}

// Diagnose Chain in the Configuration menu: the doctor's findings in the messages window.
TEST(MainWindow, DiagnoseChainShowsTheFindingsInTheMessagesWindow) {
    // The second of the three devices is made not to answer. That leaves one device beyond it,
    // which is the count the last expectation looks for.
    GuiRig rig(
        board_text({"4210", "4220", "4230"}, "cable looped\n", {"security off\n", "no-answer\n", "security off\n"}));
    rig.frame.run_command(32901);
    // The findings are searched for by fragments, so other lines around them do not matter.
    const std::string text = rig.frame.messages()->toPlainText().toStdString();
    EXPECT_NE(text.find("Diagnose: the chain on LPT1, as found"), std::string::npos) << text;
    EXPECT_NE(text.find("dead-device or sdi-open"), std::string::npos) << text;
    EXPECT_NE(text.find("1 devices answer between the break and SDO"), std::string::npos) << text;
}

TEST(MainWindow, ASimulatedBoardIsNamedInTheTitleAndTheFirstMessageLine) {
    MainFrameOptions options = font_mode(false);
    options.simulated_notice = "using a simulated board (demo.board), not real hardware";
    GuiRig rig(board_text({"4210"}), options);
    EXPECT_EQ(rig.frame.windowTitle().toStdString(),
              "QTN Fusewright Version 1.3.3 - using a simulated board (demo.board), not real hardware");
    // The title already carries the notice once the window is built; the message line is looked
    // for only after start(). There the notice becomes a sentence, with a capital first letter and
    // a full stop.
    rig.frame.start();
    const QString text = rig.frame.messages()->toPlainText();
    EXPECT_EQ(text.section('\n', 0, 0).toStdString(), "Using a simulated board (demo.board), not real hardware.");
}

// A title bar cuts a long title, so the title names the board shortly when it is given a short form.
TEST(MainWindow, TheTitleTakesTheShortFormOfTheNotice) {
    MainFrameOptions options = font_mode(false);
    // Both forms are given here, and only the short one may reach the title. The test above leaves
    // the short form unset, and there the full notice is used.
    options.simulated_notice = "using a simulated board (/a/long/folder/demo.board, the built-in demo board), ...";
    options.simulated_title = "simulated board (demo.board)";
    GuiRig rig(board_text({"4210"}), options);
    EXPECT_EQ(rig.frame.windowTitle().toStdString(), "QTN Fusewright Version 1.3.3 - simulated board (demo.board)");
}

TEST(MainWindow, AcceleratorsStartTheirCommands) {
    GuiRig rig(board_text({"4210"}));
    // Compares the key sequence set on each action; no key is pressed here.
    const std::vector<std::pair<int, std::string>> keys{
        {57600, "Ctrl+N"}, {57601, "Ctrl+O"}, {57603, "Ctrl+S"}, {57666, "F1"}, {57667, "Shift+F1"}};
    for (const auto& [id, key] : keys) EXPECT_EQ(rig.frame.action(id)->shortcut().toString().toStdString(), key) << id;
}

TEST(MainWindow, ToolbarButtonsInOrderFollowTheirMenuCommands) {
    GuiRig rig(board_text({"4210"}));
    std::vector<int> ids;
    // A separator is written as 0, which no expected command uses, so the grouping of the buttons
    // is checked together with their order.
    for (QAction* a : rig.frame.findChild<QToolBar*>("toolbar")->actions())
        ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    const std::vector<int> expected{57600, 57601, 57603, 0,     32770, 0,     32776, 32775, 32787, 32789,
                                    0,     32783, 32782, 32784, 32785, 32795, 0,     32780, 32794};
    EXPECT_EQ(ids, expected);
    for (QAction* a : rig.frame.findChild<QToolBar*>("toolbar")->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        }
}

// Every toolbar button has a picture of its own: Check and the stream's Verify used to share one.
TEST(MainWindow, ToolbarPicturesDifferFromEachOther) {
    GuiRig rig(board_text({"4210"}));
    // QIcon has no comparison of its own, so each icon is drawn at 24 by 24 and the images are
    // compared by content. The command number is kept beside the image to name the pair in a
    // failure.
    std::vector<std::pair<int, QImage>> pictures;
    for (QAction* a : rig.frame.findChild<QToolBar*>("toolbar")->actions())
        if (!a->isSeparator()) pictures.emplace_back(a->data().toInt(), a->icon().pixmap(24, 24).toImage());
    // Starting j after i compares each pair once and never a picture with itself; the 15 buttons
    // of the toolbar give 105 pairs.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i].second, pictures[j].second) << pictures[i].first << " and " << pictures[j].first;
}

TEST(MainWindow, PromptsAndTheIdleText) {
    GuiRig rig(board_text({"4210"}));
    EXPECT_EQ(rig.frame.action(32770)->statusTip().toStdString(), "Scan the devices on the board");
    EXPECT_EQ(rig.frame.action(57665)->statusTip().toStdString(), "Quit the application; prompts to save documents");
    EXPECT_EQ(rig.frame.action(57667)->statusTip().toStdString(), "Display instructions about how to use help");
    EXPECT_EQ(rig.frame.action(32782)->statusTip().toStdString(), "Build ISP stream");
    // No setup has been opened at this point, so the command cannot depend on one.
    EXPECT_TRUE(rig.frame.action(32785)->isEnabled()) << "Load ISP File: always";
    EXPECT_EQ(rig.frame.action(32780)->statusTip().toStdString(),
              "Generate an ATE vector file from .ISP file for ATEs");
    EXPECT_EQ(rig.frame.action(32794)->statusTip().toStdString(), "Download using ATE Simulation");
    // The labels are gathered by type and searched by text, so their order in the status bar is
    // not checked.
    const auto labels = rig.frame.statusBar()->findChildren<QLabel*>();
    std::vector<std::string> texts;
    for (const QLabel* l : labels) texts.push_back(l->text().toStdString());
    for (const char* t : {"For Help, press F1", "CAP", "NUM", "SCRL"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

// The rules with no setup, a fresh one, an edited one.
TEST(MainWindow, SaveFollowsEditsAndRunStaysOnOnceEnabled) {
    GuiRig rig(board_text({"4210", "5110"}));
    // Looks the action up again at each call, so every check sees the state left by the step
    // before it.
    auto enabled = [&](int id) { return rig.frame.action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(57603));
    EXPECT_FALSE(enabled(57604));
    EXPECT_FALSE(enabled(32776));
    EXPECT_FALSE(enabled(32775));
    EXPECT_TRUE(enabled(57600));
    EXPECT_TRUE(enabled(32787));
    EXPECT_TRUE(enabled(32789));

    // Queued before the command, because the dialog it opens runs its own event loop and the
    // script answers from there. Return accepts the dialog with 2 in its field.
    rig.modals.then([](QWidget* w) {
        auto* field = w->findChild<QLineEdit*>();
        field->setText("2");
        QTest::keyClick(w, Qt::Key_Return);
    });
    rig.frame.run_command(57600);
    ASSERT_NE(rig.frame.grid(), nullptr);
    EXPECT_FALSE(enabled(57603));  // a new setup is not modified
    EXPECT_TRUE(enabled(57604));
    EXPECT_TRUE(enabled(32776));
    EXPECT_FALSE(enabled(32775));  // no row has work yet

    RowSlot* slot = rig.frame.grid()->row_slots()[1];
    // The enum value serves as the list index, so the list must keep the order of OperationCode.
    // No refresh_actions() is needed: the change of index alone must update Save and Run.
    slot->operation_list()->setCurrentIndex(static_cast<int>(OperationCode::erase));
    EXPECT_TRUE(enabled(57603));
    EXPECT_TRUE(enabled(32775));
    // Taking the work away again does not switch Run off; only closing the grid does, as checked
    // below.
    slot->operation_list()->setCurrentIndex(static_cast<int>(OperationCode::no_operation));
    EXPECT_TRUE(enabled(32775)) << "run stays enabled until the grid closes";

    // The edits left the setup modified, so closing asks about saving. Without this answer the
    // script would press Escape instead.
    rig.modals.press(QMessageBox::No);  // the save question
    rig.frame.grid_frame()->close();
    // Lets events queued by the close be handled before the grid is looked for again.
    QApplication::processEvents();
    EXPECT_EQ(rig.frame.grid(), nullptr);
    EXPECT_FALSE(enabled(32775));
    EXPECT_FALSE(enabled(57604));
}

TEST(MainWindow, StreamCommandsFollowTheirRulesWhenPresent) {
    GuiRig rig(board_text({"4210"}));
    auto enabled = [&](int id) { return rig.frame.action(id)->isEnabled(); };
    EXPECT_TRUE(enabled(32785));  // Load ISP File: always
    EXPECT_TRUE(enabled(32794));
    EXPECT_FALSE(enabled(32782));
    // These calls go to the session directly and not through a window command, so the actions are
    // brought up to date by hand after each change.
    rig.session().setup().build(1);
    rig.session().setup().edit_file(1, "a.jed");
    rig.frame.refresh_actions();
    EXPECT_TRUE(enabled(32782));   // Build: grid open and run enabled
    EXPECT_FALSE(enabled(32783));  // Run stream: the stream must be rebuilt first
    // Clears the flag by hand in place of a real build, which keeps the test to the enabling
    // rules: Run, Verify and Save ISP File all come on with it.
    rig.session().stream_stale = false;
    rig.frame.refresh_actions();
    EXPECT_TRUE(enabled(32783));
    EXPECT_TRUE(enabled(32795));
    EXPECT_TRUE(enabled(32784));
    // With the setup closed, the loaded stream mode alone has to keep the stream runnable, while
    // Save ISP File goes off.
    rig.session().setup().close();
    rig.session().set_grid_mode(GridMode::loaded_stream);
    rig.frame.refresh_actions();
    EXPECT_TRUE(enabled(32783)) << "a loaded stream file keeps Run and Verify";
    EXPECT_FALSE(enabled(32784));
}

TEST(MainWindow, ClosingTheMessagesWindowHidesItAndTheMenuBringsItBack) {
    GuiRig rig(board_text({"4210"}));
    rig.frame.messages_frame()->close_box()->click();  // the close box of its caption strip
    QApplication::processEvents();
    ASSERT_NE(rig.frame.messages(), nullptr);
    EXPECT_FALSE(rig.frame.messages_frame()->isVisible());
    // Sent while the window is hidden; the text must still be there when the menu command shows it
    // again.
    rig.session().show_message("still here\r\n");
    rig.frame.run_command(kShowMessagesId);
    EXPECT_TRUE(rig.frame.messages_frame()->isVisible());
    EXPECT_TRUE(rig.frame.messages()->toPlainText().contains("still here"));
}

TEST(MessagesWindow, MarkerGoesOffTheWindowNotTheLog) {
    GuiRig rig(board_text({"4210"}));
    // The log must be open before the message is sent and closed before the file is read, so that
    // its text has reached the disk. The rig has already pointed log_path into its temporary
    // folder.
    rig.session().open_log();
    rig.session().show_message(">:\tmarked line\r\n");
    rig.session().close_log();
    // The window drops the leading ">:" and keeps the tab, and its line ends in a single newline;
    // the log keeps the message byte for byte, with \r\n.
    EXPECT_TRUE(rig.frame.messages()->toPlainText().endsWith("\tmarked line\n"));
    EXPECT_EQ(torvex::test::read_whole(rig.session().log_path), ">:\tmarked line\r\n");
}

TEST(MessagesWindow, AFullAreaLosesItsOldest8000Characters) {
    msgW area;
    // The line end counts as one character in the area although \r\n is two, so 99 letters make
    // 100 and 300 lines make 30000.
    const std::string line(99, 'x');
    for (int i = 0; i < 300; ++i) area.append_text(line + "\r\n");  // exactly the capacity: 300 x 100
    EXPECT_EQ(area.text_length(), msgW::kCapacity);
    // Filling the area exactly trims nothing; the next append does. "new" with its line end counts
    // 4, so with 8000 removed the length becomes 30000 - 8000 + 4 = 22004.
    area.append_text("new\r\n");
    EXPECT_EQ(area.text_length(), msgW::kCapacity - msgW::kTrimCharacters + 4);
    EXPECT_TRUE(area.toPlainText().endsWith("new\n"));
    // The cursor must end up behind the newest text even after the front was cut away.
    EXPECT_EQ(area.textCursor().position(), area.text_length());
}

}  // namespace
}  // namespace torvex::shell::gui::test
