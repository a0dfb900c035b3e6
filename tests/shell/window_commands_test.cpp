// The commands behind the desktop windows, on simulated boards with the scripted interface: the UES
// editor's checks and padding, Port Assignment's live test, OK and Cancel, the grid's edits and the
// scrolling rules.
#include <gtest/gtest.h>

#include "shell/commands/grid_edits.h"
#include "shell/commands/port_assignment.h"
#include "shell/commands/scroll_rules.h"
#include "shell/commands/ues_commands.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

// A failed open is reported once in the message log and once in a box. The box text is the log
// line without its "UES read fail. " lead and line breaks. The answer queued in dialog_answers is
// the path the open dialog returns, so the file check that follows the dialog is what fails here.
TEST(EditFileUes, AMissingFileAndADirectoryAreReportedTwiceAndOpenNothing) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.ui.dialog_answers.push_back(rig.dir.file("gone.jed"));
    EXPECT_FALSE(edit_file_ues(rig.session, UesForm::hex));
    EXPECT_EQ(rig.ui.messages, "\r\nUES read fail. JEDEC file cannot be found.\r\n");
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].text, "JEDEC file cannot be found.");
    EXPECT_EQ(rig.ui.boxes[0].title, "UES Read Error");
    EXPECT_EQ(rig.ui.boxes[0].icon, BoxIcon::warning);

    // The rig keeps the boxes of the first call, so the second failure is looked up with back()
    // and not at index 0.
    rig.ui.dialog_answers.push_back(rig.dir.path().string());
    EXPECT_FALSE(edit_file_ues(rig.session, UesForm::hex));
    EXPECT_EQ(rig.ui.boxes.back().text, "File name given is a directory.");
    // The depth is checked after both failures: a failure path that began a wait and returned
    // without ending it would leave the count above 0.
    EXPECT_EQ(rig.ui.wait_depth, 0);
}

// No answer is queued, so the scripted interface records each dialog and returns it as cancelled.
// The two forms differ in the case of the JED pattern, and the filter strings are compared letter
// for letter.
TEST(EditFileUes, DialogsOfTheTwoForms) {
    ChainRig rig(board_text({"zanKMR4210"}));
    edit_file_ues(rig.session, UesForm::hex);
    edit_file_ues(rig.session, UesForm::ascii);
    ASSERT_EQ(rig.ui.dialogs.size(), 2u);
    EXPECT_EQ(rig.ui.dialogs[0].title, "Open  .JED  File");
    EXPECT_EQ(rig.ui.dialogs[0].filter, "JED (*.JED)|*.JED|ALL (*.*)|*.*||");
    EXPECT_EQ(rig.ui.dialogs[1].filter, "JED (*.jed)|*.jed|ALL (*.*)|*.*||");
    EXPECT_TRUE(rig.ui.messages.empty()) << "a cancelled dialog does nothing";
}

// The second field is the text now in the device, and its length is the length of the result. With
// 8 digits there, "12345" gets three fill digits, 0 for zanWXS07 and F for zanKMR4210, and a ninth
// digit is cut off.
TEST(EditFileUes, PaddingIsTheErasedValueOfTheForm) {
    UesEditorData wxs{"a.jed", "12345678", "zanWXS07", 112, UesForm::hex};
    UesEditorData kmr{"a.jed", "12345678", "zanKMR4210", 1, UesForm::hex};
    UesEditorData ascii{"a.jed", "ABCD", "zanKMR4210", 1, UesForm::ascii};
    EXPECT_EQ(padded_ues_text(wxs, "12345"), "12345000");
    EXPECT_EQ(padded_ues_text(kmr, "12345"), "12345FFF");
    EXPECT_EQ(padded_ues_text(kmr, "123456789"), "12345678");
    const std::string padded = padded_ues_text(ascii, "AB");
    ASSERT_EQ(padded.size(), 4u);
    EXPECT_EQ(padded.substr(0, 2), "AB");
    // The ASCII fill only has to lie outside the printable range 32 to 126. The cast compares it
    // as 0 to 255, whether or not char is signed on the platform.
    for (char c : padded.substr(2))
        EXPECT_TRUE(static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126);
}

// The last field holds the true bytes behind the displayed text. In 41 07 43 44 the byte 07 cannot
// be printed and shows as a dot, so a dot left at its place must give back 07 and not 2E, the code
// of a real dot. A changed place takes the code of the new character, x being 78, and places
// removed at the end get the erased value of the family.
TEST(EditFileUes, AsciiEditsBecomeHexDigitsThatKeepUntouchedBytes) {
    UesEditorData wxs{"a.jed", "A.CD", "zanWXS07", 112, UesForm::ascii, "41074344"};
    EXPECT_EQ(ascii_edit_as_hex(wxs, "A.CD"), "41074344") << "nothing changed: every byte as it was";
    EXPECT_EQ(ascii_edit_as_hex(wxs, "A."), "41070000") << "the rest erased to zeros";
    EXPECT_EQ(ascii_edit_as_hex(wxs, "AxCD"), "41784344");
    UesEditorData kmr{"a.jed", "A.", "zanKMR4210", 1, UesForm::ascii, "4107"};
    EXPECT_EQ(ascii_edit_as_hex(kmr, ""), "FFFF");
}

// Both cases of A to F are accepted. The same 'G' is refused in the hex form and taken in the
// ASCII form, so the answer depends on the form as well as on the character.
TEST(EditFileUes, TheHexFormTakesOnlyHexDigits) {
    for (char c : std::string("0123456789ABCDEFabcdef")) EXPECT_TRUE(ues_character_accepted(UesForm::hex, c)) << c;
    for (char c : std::string("GgZz .-")) EXPECT_FALSE(ues_character_accepted(UesForm::hex, c)) << c;
    EXPECT_TRUE(ues_character_accepted(UesForm::ascii, 'G'));
}

// The cable on LPT1: picking LPT2 is refused and LPT1 comes back, addresses and all.
TEST(PortAssignment, PickingAPortWithoutTheCableReturnsToTheCurrentOne) {
    ChainRig rig(board_text({"zanKMR4210"}));
    // The search has to settle on LPT1 before the dialog is made, because the refused pick is
    // expected to fall back to the port that is current at that moment.
    rig.engine.find_cable_port();
    ASSERT_EQ(rig.engine.context().lpt_number, 1);
    PortAssignment dialog(rig.session);
    // picked() returns the port in force after the live test, which need not be the one asked for:
    // 2 goes in and 1 comes out.
    EXPECT_EQ(dialog.picked(2), 1);
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].text, "Download cable not connected to LPT2.");
    EXPECT_EQ(rig.ui.boxes[0].title, "Port Error");
    EXPECT_EQ(rig.engine.context().data_port, 0x378);
    EXPECT_EQ(rig.engine.context().status_port, 0x379);
}

// A cable without board power still counts as found, so LPT3 stays selected although the user is
// warned. The same text must reach both the box and the message log.
TEST(PortAssignment, OkOnAnUnpoweredPortSaysSoAndKeepsIt) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable looped\nport LPT3\npower off\n"));
    PortAssignment dialog(rig.session);
    dialog.ok(3);
    EXPECT_EQ(rig.engine.context().lpt_number, 3);
    const std::string text = "Download cable detected on LPT3,\r\nbut the board power is not ON.";
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].text, text);
    EXPECT_EQ(rig.ui.messages, text);
}

// Port number 0 stands for no port at all. The log is compared as a whole after both ok() and
// picked(), so the line about the missing cable may appear just once over the two calls.
TEST(PortAssignment, NoCableAnywhereLeavesNoPortWithoutABox) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable absent\n"));
    PortAssignment dialog(rig.session);
    dialog.ok(1);
    EXPECT_EQ(rig.engine.context().lpt_number, 0);
    EXPECT_TRUE(rig.ui.boxes.empty());
    EXPECT_EQ(dialog.picked(1), 0);
    EXPECT_EQ(rig.ui.messages, "\tNo zanTETHER cable connected to any of the LPT ports.\r\n");
}

// A pick that passed its test has moved the addresses; Cancel puts the old port back whole.
TEST(PortAssignment, CancelPutsThePreviousPortBack) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable looped\nport LPT2\n"));
    // LPT1 is selected although the cable sits on LPT2, which gives Cancel a previous port that
    // differs from the one the pick finds. It must be set before the dialog exists.
    rig.engine.select_lpt_port(1);
    PortAssignment dialog(rig.session);
    EXPECT_EQ(dialog.picked(2), 2);
    EXPECT_EQ(rig.engine.context().data_port, 0x278);
    // The pick has already moved the data port from 0x378 to 0x278, so cancelling has to restore
    // the number and both addresses, not just drop the choice.
    dialog.cancel();
    EXPECT_EQ(rig.engine.context().lpt_number, 1);
    EXPECT_EQ(rig.engine.context().data_port, 0x378);
    EXPECT_EQ(rig.engine.context().status_port, 0x379);
}

// An operation that needs a file does not enable Run by itself, but a file name on a row does.
// Once set, the flag survives taking that work away again, and close() is what clears it.
TEST(GridEdits, RunEnabledComesWithWorkAndStaysUntilTheSetupCloses) {
    ChainRig rig(board_text({"zanKMR4210"}));
    ConfigurationSetup& setup = rig.session.setup();
    setup.build(2);
    EXPECT_FALSE(setup.run_enabled);
    edit_row_operation(rig.session, 1, static_cast<int>(OperationCode::verify));
    EXPECT_FALSE(setup.run_enabled) << "Verify needs a file";
    // The 300 characters are cut to 254, and the shortened name still counts as work.
    edit_row_file(rig.session, 2, std::string(300, 'a'));
    EXPECT_EQ(setup.row_at(2)->file.size(), 254u);
    EXPECT_TRUE(setup.run_enabled);
    edit_row_file(rig.session, 2, "");
    edit_row_operation(rig.session, 2, static_cast<int>(OperationCode::no_operation));
    EXPECT_TRUE(setup.run_enabled);
    setup.close();
    EXPECT_FALSE(setup.run_enabled);
    edit_row_operation(rig.session, 7, 2);  // no such row: nothing happens
    edit_row_operation(rig.session, 1, 9);
    EXPECT_FALSE(setup.modified);
}

// The thumb value matters only to the thumb events and is 0 elsewhere. An empty expected value
// means the event does not scroll, which differs from a target equal to the start.
struct GridScrollCase {
    int rows, slots, t;
    ScrollEvent event;
    int thumb;
    std::optional<int> expected;
};

// The grid's rule with the slots that fit: the range ends where the last slot shows the last row, a page
// is the slots less one, and every event stays within 0 .. rows - slots.
TEST(ScrollRules, GridTargets) {
    using E = ScrollEvent;
    // Ten rows in 5 slots give targets 0 to 5 and a page of 4, so a page down from 4 would reach 8
    // and is held at 5. Twenty rows end at 15, so 12 plus 4 is held there too. Dragging the thumb
    // moves nothing until it is released. With one slot the page stays 1, since slots less one
    // would be 0 and paging would stand still.
    const GridScrollCase cases[] = {
        {10, 5, 0, E::line_down, 0, 1},
        {10, 5, 4, E::line_down, 0, 5},
        {10, 5, 5, E::line_down, 0, 5},
        {10, 5, 0, E::page_down, 0, 4},
        {10, 5, 4, E::page_down, 0, 5},
        {10, 5, 2, E::bottom, 0, 5},
        {10, 5, 1, E::thumb_released, 9, 5},
        {10, 5, 3, E::line_up, 0, 2},
        {10, 5, 0, E::line_up, 0, 0},
        {20, 5, 0, E::page_down, 0, 4},
        {20, 5, 12, E::page_down, 0, 15},
        {20, 5, 12, E::page_up, 0, 8},
        {20, 5, 3, E::top, 0, 0},
        {20, 5, 3, E::thumb_dragged, 9, std::nullopt},
        {20, 5, 0, E::thumb_released, 14, 14},
        {60, 30, 0, E::page_down, 0, 29},
        {60, 30, 29, E::page_down, 0, 30},
        {60, 1, 7, E::page_down, 0, 8},
        {60, 1, 7, E::page_up, 0, 6},
    };
    for (const GridScrollCase& c : cases)
        EXPECT_EQ(grid_scroll_target(c.t, c.event, c.thumb, c.rows, c.slots), c.expected)
            << c.rows << " rows in " << c.slots << " slots from " << c.t << " event " << static_cast<int>(c.event);
}

// A pane of 157 holds five rows of 30, and the 7 left over do not count as a row. The minimum of
// one slot applies only when there are rows: an empty grid has 0 slots. The maximum never goes
// below 0, as with 10 rows in 25 slots.
TEST(ScrollRules, GridSlotsAreTheWholeRowsThatFitAtLeastOneAtMostTheRows) {
    EXPECT_EQ(visible_rows(157, 30), 5);
    EXPECT_EQ(grid_slot_count(60, 5), 5);
    EXPECT_EQ(grid_slot_count(3, 5), 3);
    EXPECT_EQ(grid_slot_count(60, 0), 1) << "a pane shorter than a row still shows one";
    EXPECT_EQ(grid_slot_count(0, 5), 0);
    EXPECT_EQ(grid_scroll_maximum(60, 25), 35);
    EXPECT_EQ(grid_scroll_maximum(10, 25), 0);
    EXPECT_EQ(grid_page_rows(1), 1);
    EXPECT_EQ(grid_page_rows(25), 24);
}

TEST(ScrollRules, ChipDisplayMovesInRowsAndStopsThreeRowsFromTheEnd) {
    // A pane of exactly four rows out of 8 leaves 4 x 46 = 184 to scroll, which is below the (8 -
    // 3) x 46 = 230 limit, so the limit plays no part in this half.
    const int pane = 4 * kChipRowHeight;
    EXPECT_EQ(chip_scroll_maximum(8, pane), 4 * 46);
    EXPECT_EQ(chip_scroll_target(0, ScrollEvent::line_down, 0, 8, pane), 46);
    EXPECT_EQ(chip_scroll_target(0, ScrollEvent::page_down, 0, 8, pane), pane);
    EXPECT_EQ(chip_scroll_target(4 * 46, ScrollEvent::line_down, 0, 8, pane), 4 * 46) << "held at the maximum";
    EXPECT_EQ(chip_scroll_target(46, ScrollEvent::line_up, 0, 8, pane), 0);
    // A pane of two rows lets the range reach past the last three rows: a target of (8 - 3) x 46 or
    // more stays where it is.
    const int small = 2 * kChipRowHeight;
    // The range now ends at 276. Bottom asks for 276 and a release at 230 sits right on the limit,
    // so both give no target, while 184 is the last whole row still accepted.
    EXPECT_EQ(chip_scroll_maximum(8, small), 6 * 46);
    EXPECT_EQ(chip_scroll_target(0, ScrollEvent::bottom, 0, 8, small), std::nullopt);
    EXPECT_EQ(chip_scroll_target(0, ScrollEvent::thumb_released, 5 * 46, 8, small), std::nullopt);
    EXPECT_EQ(chip_scroll_target(0, ScrollEvent::thumb_released, 4 * 46, 8, small), 4 * 46);
}

}  // namespace
}  // namespace torvex::shell::test
