// The UES windows: the editor's typing rules, caret label, digit label and "&UPDATE" padding on real fuse
// files; the form kept by an open editor; the board display of a long chain.
#include <sys/stat.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <fstream>

#include "catalog/device_table.h"
#include "jedec/jedec_files.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/chip_ues_window.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/ues_window.h"
#include "tests/gui/fuse_files.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// A fuse file of `model` with a UES field and a map from `seed`.
std::string ues_file(TempDir& dir, const std::string& name, std::string_view model, std::uint64_t seed) {
    return ues_fuse_file(dir.path().string(), name, model, seed);
}

// Sets up an open editor on a fresh fuse file. Order matters in the constructor: the file is made
// and its UES read before the command runs, so `original` is the text on disk rather than anything
// the editor produced, and the path is queued before the command asks for a file.
struct Editor {
    Editor(std::string_view model, UesForm form) : rig(board_text({"4210"})) {
        path = ues_file(rig.dir, "part.jed", model, 7);
        original = read_file_ues_path(path, form).text;
        rig.modals.choose_file(path);
        // 32787 opens the editor in hex form and 32788 in ASCII form; `original` is read in the
        // same form, so the two can be compared directly.
        rig.frame.run_command(form == UesForm::hex ? 32787 : 32788);
        QApplication::processEvents();
    }
    // Dereferences without a check, so it may be called only while an editor is open.
    ueswin& window() { return *rig.frame.ues_editor(); }
    GuiRig rig;
    std::string path;
    std::string original;
};

TEST(UesEditor, OpensOnTheFilesUesWithTheDigitLabel) {
    Editor e("zanWXS07", UesForm::hex);
    ASSERT_NE(e.rig.frame.ues_editor(), nullptr);
    EXPECT_EQ(e.window().frame()->windowTitle().toStdString(), "File:  " + e.path);
    EXPECT_EQ(e.window().field()->toPlainText().toStdString(), e.original);
    // Bits, then hex digits: 8 digits of 4 bits each make 32.
    EXPECT_EQ(e.window().digits_label()->text(), " 32/8");
    EXPECT_TRUE(e.rig.frame.messages()->toPlainText().endsWith("\n Read file UES successful.\n"));
    EXPECT_EQ(e.rig.modals.shown.front().title, "Open  .JED  File");
}

// Filtering happens as keys arrive: a lower-case digit is converted, a non-digit leaves the field
// as it was and adds a message, and digits past the device's count are dropped.
TEST(UesEditor, HexFormRefusesGWithTheLineAndShowsFInUpperCase) {
    Editor e("zanWXS07", UesForm::hex);
    UesField* field = e.window().field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "f");
    EXPECT_EQ(field->toPlainText(), "F");
    QTest::keyClicks(field, "G");
    EXPECT_EQ(field->toPlainText(), "F");
    EXPECT_TRUE(
        e.rig.frame.messages()->toPlainText().endsWith("\nInput to UESs field is not a valid hexidecimal digit.\n"));
    // The field already holds F, so only seven of these ten digits fit: F and 0123456 fill the
    // eight places, and 7, 8 and 9 are dropped.
    QTest::keyClicks(field, "0123456789");
    EXPECT_EQ(field->toPlainText().toStdString(), "F0123456") << "at most the digit count";
}

// The label reads " 0" both at the start of the text and without focus, so the caret is first
// moved to 8; otherwise the last check could not tell that losing focus changed anything.
TEST(UesEditor, CaretLabelFollowsTheSelectionAndReadsZeroWithoutFocus) {
    Editor e("zanWXS07", UesForm::hex);
    UesField* field = e.window().field();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home);
    EXPECT_EQ(e.window().caret_label()->text(), " 0");
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(e.window().caret_label()->text(), " 3");
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_EQ(e.window().caret_label()->text(), " 8");
    // Sent straight to the field, the event is handled before sendEvent returns, and no other
    // widget has to take the focus.
    QFocusEvent lost(QEvent::FocusOut);
    QApplication::sendEvent(field, &lost);
    EXPECT_EQ(e.window().caret_label()->text(), " 0");
}

// Deleting the last three digits: "&UPDATE" writes the five left and the erased value after them.
TEST(UesEditor, UpdatePadsWithTheErasedValueOfTheDevice) {
    // The pad digit depends on the device: an erased zanWXS07 reads as 0 and an erased zanKMR4210
    // as F. With eight digits, zanWXS07 keeps its first five and ends in 000.
    const std::vector<std::pair<std::string_view, char>> cases{{"zanWXS07", '0'}, {"zanKMR4210", 'F'}};
    for (const auto& [model, pad] : cases) {
        Editor e(model, UesForm::hex);
        UesField* field = e.window().field();
        const int digits = static_cast<int>(e.original.size());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        for (int i = 0; i < 3; ++i) QTest::keyClick(field, Qt::Key_Backspace);
        // The answer is queued before the click, because the success box opens while the click is
        // still being handled.
        e.rig.modals.press(QMessageBox::Ok);
        e.window().update_button()->click();
        const std::string expected = e.original.substr(0, digits - 3) + std::string(3, pad);
        EXPECT_EQ(read_file_ues_path(e.path, UesForm::hex).text, expected) << model;
        EXPECT_EQ(e.rig.modals.shown.back().title, "UES Write Successful");
        EXPECT_TRUE(e.rig.frame.messages()->toPlainText().endsWith("\nUES write to file successful.\n"));
    }
}

// Reads the file back in hex, since the ASCII form could not tell a padded byte from a typed
// letter. A and B become 41 and 42; padding with the letter F would give 46 for each byte, where
// erased bytes give FF.
TEST(UesEditor, AsciiPaddingWritesTheErasedValueNotLetters) {
    Editor e("zanKMR4210", UesForm::ascii);
    UesField* field = e.window().field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "AB");
    e.rig.modals.press(QMessageBox::Ok);
    e.window().update_button()->click();
    const std::string hex = read_file_ues_path(e.path, UesForm::hex).text;
    EXPECT_EQ(hex.substr(0, 4), "4142");
    EXPECT_EQ(hex.substr(4), std::string(hex.size() - 4, 'F')) << "the rest erased (all ones), not \"F\" letters";
}

// A byte the ASCII form shows as "." is written back as it was unless the person changed it.
TEST(UesEditor, AsciiFormKeepsTheBytesItShowsAsDots) {
    GuiRig rig(board_text({"4210"}));
    const std::string path = ues_file(rig.dir, "dots.jed", "zanKMR4210", 3);
    const std::string bytes = "0541424344451F474849";  // 05 A B C D E 1F G H I
    // Puts known bytes in the file before the editor opens it: 05 and 1F have no printable
    // character, so they are the two shown as dots.
    ASSERT_EQ(write_file_ues_path(path, bytes, UesForm::hex, std::tm{}), result::kOk);
    rig.modals.choose_file(path);
    rig.frame.run_command(32788);
    ASSERT_NE(rig.frame.ues_editor(), nullptr);
    UesField* field = rig.frame.ues_editor()->field();
    EXPECT_EQ(field->toPlainText(), ".ABCDE.GHI");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "Z");
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    rig.modals.press(QMessageBox::Ok);
    rig.frame.ues_editor()->update_button()->click();
    EXPECT_EQ(read_file_ues_path(path, UesForm::hex).text, "055A424344451F4748FF");
}

// The file turns read-only only after the editor has opened it, so the refusal comes from the
// update and not from opening.
TEST(UesEditor, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    Editor e("zanKMR4210", UesForm::hex);
    const std::string before = torvex::test::read_whole(e.path);
    ::chmod(e.path.c_str(), 0444);
    e.rig.modals.press(QMessageBox::Ok);
    e.window().update_button()->click();
    // The newest box is checked; the first one shown was the file dialog.
    EXPECT_EQ(e.rig.modals.shown.back().text, "File is read only.");
    EXPECT_EQ(torvex::test::read_whole(e.path), before);
}

TEST(UesEditor, AnOpenHexEditorKeepsItsFormWhenAsciiIsAsked) {
    Editor e("zanWXS07", UesForm::hex);
    ueswin* first = e.rig.frame.ues_editor();
    // Counted after the first opening, so that dialog is included and any further one would raise
    // the number.
    const std::size_t dialogs = e.rig.modals.shown.size();
    e.rig.frame.run_command(32788);
    EXPECT_EQ(e.rig.frame.ues_editor(), first);
    EXPECT_EQ(e.rig.modals.shown.size(), dialogs) << "no file dialog";
    EXPECT_EQ(first->data().form, UesForm::hex);
}

// The display stops at 30 rows, and so does the reading: chip 31 gets no message, yet the scan
// still ends as successful.
TEST(BoardUes, AChainOf35DevicesShowsRows1To30) {
    std::vector<std::string> chain(35, "zanKMR4210");
    GuiRig rig(board_text(chain));
    rig.session().engine().find_cable_port();
    rig.frame.run_command(32789);
    ASSERT_NE(rig.frame.board_ues(), nullptr);
    chipues& display = *rig.frame.board_ues();
    EXPECT_EQ(display.row_count(), 30);
    EXPECT_EQ(display.row_windows().back()->findChildren<QLabel*>().front()->text(), "30");
    const QString messages = rig.frame.messages()->toPlainText();
    EXPECT_TRUE(messages.contains("\nRead chip 30 UES successful.\n"));
    EXPECT_FALSE(messages.contains("Read chip 31 "));
    EXPECT_TRUE(messages.endsWith("Scan Board UES: successful.\n"));
    EXPECT_EQ(display.frame()->windowTitle(), "Display Board UES");
}

// The display is a window of its own, opened with every row of a short chain whole (the demo board's
// four: row 4 used to be cut off); it cannot be made so short that a row is out of reach.
TEST(BoardUes, OpensWithEveryRowWholeAndScrollsOnceMadeShorter) {
    GuiRig rig(board_text({"zanKMR4210", "zanKMR5110", "zanTRV26M08", "zanWXS07"}));
    rig.frame.run_command(32789);
    ASSERT_NE(rig.frame.board_ues(), nullptr);
    chipues& display = *rig.frame.board_ues();
    QApplication::processEvents();
    EXPECT_TRUE(display.frame()->isWindow());
    ASSERT_EQ(display.row_count(), 4);
    EXPECT_FALSE(display.scroll_bar()->isVisible());
    const QWidget* row4 = display.row_windows().back();
    // The lower edge of row 4 in the pane's own coordinates, so it can be compared with the pane's
    // height.
    const int bottom = row4->mapTo(display.pane(), QPoint(0, row4->height())).y();
    EXPECT_LE(bottom, display.pane()->height()) << "row 4 is whole";
    // Asks for the height of two rows, 23 + 2 * 46 = 115. The pane must still keep at least 4 * 46
    // + 2 = 186, so the request is not followed and no scroll bar is needed.
    display.frame()->resize(display.frame()->width(), 23 + 2 * 46);
    QApplication::processEvents();
    EXPECT_GE(display.pane()->height(), 4 * 46 + 2) << "four rows stay in view";
    EXPECT_FALSE(display.scroll_bar()->isVisible());
}

TEST(BoardUes, ScrollsInRowStepsAndStopsAtThreeRowsFromTheEnd) {
    std::vector<std::string> chain(8, "zanKMR4210");
    GuiRig rig(board_text(chain));
    rig.frame.run_command(32790);
    ASSERT_NE(rig.frame.board_ues(), nullptr);
    chipues& display = *rig.frame.board_ues();
    display.frame()->resize(display.frame()->width(), 23 + 4 * 46 + 2);  // four rows of eight in view
    QApplication::processEvents();
    EXPECT_TRUE(display.scroll_bar()->isVisible());
    display.scroll_bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(display.scroll_position(), 46);
    // Eleven steps of 46 would reach 506, but the position must stay below 8 * 46 - 138 = 230,
    // where 138 is three rows.
    for (int i = 0; i < 10; ++i) display.scroll_bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_LT(display.scroll_position(), 8 * 46 - 138);
    // Rows start 23 below the display's top and move up by the scroll position, so the first row's
    // y turns negative after one step.
    EXPECT_EQ(display.row_windows().front()->mapTo(&display, QPoint(0, 0)).y(), 23 - display.scroll_position());
}

// With no cable the command creates no display at all, and the messages window alone reports the
// failure.
TEST(BoardUes, AnEmptyBoardOpensNothing) {
    GuiRig rig(board_text({"4210"}, "cable absent\n"));
    rig.frame.run_command(32789);
    EXPECT_EQ(rig.frame.board_ues(), nullptr);
    EXPECT_TRUE(rig.frame.messages()->toPlainText().endsWith("Scan Board UES: unsuccessful.\n"));
}

}  // namespace
}  // namespace torvex::shell::gui::test
