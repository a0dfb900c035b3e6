// Run Operation in the desktop program records its run; the History window shows the records with the
// filter torvex-cli history takes; a database that cannot be written stops the run before the board is
// touched.
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

#include "shell/gui/history_window.h"
#include "shell/gui/menu_table.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// Both tests drive a GuiRig window by command number and differ mainly in the database path that
// recording_into puts in the options. The first makes one good and one failing run, then reads
// them back through the History window's table and filter fields; the second gives a path that
// cannot be opened and compares the board's clock count across the run.
constexpr int kRunOperation = 32775;

// The port is only a label here; the first test finds it again in column 8 of the table.
MainFrameOptions recording_into(const std::filesystem::path& database) {
    MainFrameOptions options = font_mode(false);
    options.records.database = database;
    options.records.port = "sim:rig";
    return options;
}

TEST(HistoryWindow, RunOperationIsRecordedAndTheWindowShowsAndFiltersIt) {
    TempDir records;
    const std::filesystem::path database = records.path() / "production.sqlite";
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210"}), recording_into(database));
    ASSERT_TRUE(scan_and_fill_rows(rig, 2, "zanKMR4210"));
    rig.frame.run_command(kRunOperation);
    // Row 2 now names a file that does not exist, so the second run fails while the first record
    // stays a pass. The table is expected to list the older run first.
    rig.session().setup().edit_file(2, (rig.dir.path() / "missing.jed").string());  // the next run fails
    rig.frame.run_command(kRunOperation);
    rig.frame.run_command(kShowHistoryId);
    HistoryWindow* history = rig.frame.history_window();
    ASSERT_NE(history, nullptr);
    QTableWidget* table = history->table();
    ASSERT_EQ(table->rowCount(), 2) << history->status_text().toStdString();
    EXPECT_EQ(table->item(0, 5)->text(), "pass");
    EXPECT_EQ(table->item(1, 5)->text(), "fail");
    EXPECT_EQ(table->item(0, 8)->text(), "sim:rig");
    // Ticking the box filters at once, with no refresh() here; after setText the test calls
    // refresh() itself.
    history->failed_box()->setChecked(true);
    EXPECT_EQ(table->rowCount(), 1);
    // The failed filter is still on, and no record is as late as this date, so the count goes from
    // 2 to 1 to 0.
    history->since_field()->setText("9999-01-01");
    history->refresh();
    EXPECT_EQ(table->rowCount(), 0);
    history->since_field()->setText("yesterday");
    history->refresh();
    EXPECT_TRUE(history->status_text().contains("YYYY-MM-DD")) << history->status_text().toStdString();
}

TEST(HistoryWindow, ADatabaseThatCannotBeWrittenStopsTheRunBeforeTheBoardIsTouched) {
    TempDir records;
    // A plain file stands where the database's folder should be, so the path below it can be
    // neither created nor opened. The temporary stream closes at the end of its statement, before
    // the rig is built.
    const std::filesystem::path blocker = records.path() / "a-file";
    std::ofstream(blocker) << "not a folder\n";
    GuiRig rig(board_text({"zanKMR4210"}), recording_into(blocker / "production.sqlite"));
    ASSERT_TRUE(scan_and_fill_rows(rig, 1, "zanKMR4210"));
    // Taken after the scan, so that only clocks from the run itself would show as a difference.
    const std::uint64_t clocks = rig.board->clocks();
    rig.modals.press(QMessageBox::Ok);
    rig.frame.run_command(kRunOperation);
    ASSERT_FALSE(rig.modals.shown.empty());
    EXPECT_NE(rig.modals.shown.back().text.find("cannot be used"), std::string::npos) << rig.modals.shown.back().text;
    EXPECT_EQ(rig.board->clocks(), clocks) << "the board was clocked";
    EXPECT_EQ(rig.session().setup().row_at(1)->status, "NA") << "the row was not run";
}

}  // namespace
}  // namespace torvex::shell::gui::test
