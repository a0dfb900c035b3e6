// The Production Line dialog and Run Operation with serials in the desktop program: the dialog refuses a
// field it cannot use and keeps the last good settings; a Run then gives the board the line's next number
// in its UES (the fuse file on disk untouched), a board that carries it keeps it, a new one is given when
// asked; serials without a database stop the run before the board is touched.
#include <QCheckBox>
#include <QLineEdit>

#include "production/production_database.h"
#include "production/serial_numbers.h"
#include "shell/gui/production_dialog.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

constexpr int kRunOperation = 32775;

// Serials on from `start`, as the dialog's OK keeps them.
production::LineSettings serials_from(const std::string& start, bool new_serial = false) {
    ProductionDialog dialog({}, nullptr);
    dialog.serials_box()->setChecked(true);
    dialog.start_field()->setText(QString::fromStdString(start));
    dialog.new_serial_box()->setChecked(new_serial);
    dialog.board_id_field()->setText("PCB-7");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.problem_text().toStdString();
    return dialog.settings();
}

std::string chip_ues(GuiRig& rig, int position) {
    return sim::ues_hex(rig.board->description().devices.at(static_cast<std::size_t>(position - 1)));
}

TEST(ProductionLine, TheDialogNamesAFieldItCannotUseAndKeepsTheLastGoodSettings) {
    const production::LineSettings kept = serials_from("1000");
    ProductionDialog dialog(kept, nullptr);
    EXPECT_TRUE(dialog.serials_box()->isChecked());
    EXPECT_EQ(dialog.start_field()->text(), "1000");
    EXPECT_EQ(dialog.board_id_field()->text(), "PCB-7");
    dialog.end_field()->setText("999");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.problem_text().startsWith("Last serial")) << dialog.problem_text().toStdString();
    EXPECT_EQ(dialog.settings().serial->start, 1000);
    EXPECT_FALSE(dialog.settings().serial->end);
    dialog.serials_box()->setChecked(false);
    EXPECT_FALSE(dialog.start_field()->isEnabled());
}

TEST(ProductionLine, RunOperationGivesTheNextSerialAndABoardKeepsItsOwn) {
    TempDir records;
    const std::filesystem::path database = records.path() / "production.sqlite";
    MainFrameOptions options = font_mode(false);
    options.records = {.database = database, .port = "sim:rig"};
    GuiRig rig(board_text({"zanKMR4210", "zanKMR4210"}), options);
    ASSERT_TRUE(scan_and_fill_rows(rig, 2, "zanKMR4210"));
    const std::string file = rig.session().setup().file_path(*rig.session().setup().row_at(1));
    const std::string before = torvex::test::read_whole(file);
    const auto ues = [](std::int64_t serial) { return production::serial_ues_text(serial, 20).value(); };

    rig.frame.set_line_settings(serials_from("1000"));
    rig.frame.run_command(kRunOperation);
    EXPECT_EQ(chip_ues(rig, 1), ues(1000));
    EXPECT_EQ(rig.session().setup().row_at(1)->status, "PASS");
    EXPECT_EQ(rig.session().engine_file(1), file) << "the next run reads the setup's file again";
    rig.frame.run_command(kRunOperation);  // the board carries 1000: it keeps it
    EXPECT_EQ(chip_ues(rig, 1), ues(1000));
    rig.frame.set_line_settings(serials_from("1000", true));
    rig.frame.run_command(kRunOperation);
    EXPECT_EQ(chip_ues(rig, 1), ues(1001));
    EXPECT_EQ(torvex::test::read_whole(file), before) << "the fuse file on disk is never changed";

    auto db = production::ProductionDatabase::open(database);
    ASSERT_TRUE(db);
    const auto runs = (*db)->history({});
    ASSERT_TRUE(runs);
    std::vector<std::int64_t> serials;
    for (const production::RunRecord& run : *runs) {
        serials.push_back(run.serial.value_or(-1));
        EXPECT_EQ(run.status, "pass");
        EXPECT_EQ(run.start.board_id, "PCB-7");
    }
    EXPECT_EQ(serials, (std::vector<std::int64_t>{1000, 1000, 1001}));
}

TEST(ProductionLine, SerialsWithoutADatabaseStopTheRunBeforeTheBoardIsTouched) {
    GuiRig rig(board_text({"zanKMR4210"}));  // no database: the program was started with --no-record
    ASSERT_TRUE(scan_and_fill_rows(rig, 1, "zanKMR4210"));
    rig.frame.set_line_settings(serials_from("1000"));
    const std::uint64_t clocks = rig.board->clocks();
    rig.modals.press(QMessageBox::Ok);
    rig.frame.run_command(kRunOperation);
    ASSERT_FALSE(rig.modals.shown.empty());
    EXPECT_NE(rig.modals.shown.back().text.find("--no-record"), std::string::npos) << rig.modals.shown.back().text;
    EXPECT_EQ(rig.board->clocks(), clocks) << "the board was clocked";
    EXPECT_EQ(rig.session().setup().row_at(1)->status, "NA") << "the row was not run";
}

}  // namespace
}  // namespace torvex::shell::gui::test
