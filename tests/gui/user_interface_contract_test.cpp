// One suite of UserInterface expectations run against every implementation: the scripted one of the
// tests, the console one of torvex-cli and the desktop window. Unanswered (or dismissed) questions take
// the safe choice; a grid shows every status and file name the commands write (the console's grid is the
// row table it prints when a command ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "cli/console_ui.h"
#include "engine/device/device_operations.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/gui/config_window.h"
#include "shell/gui/row_slot.h"
#include "tests/gui/gui_rig.h"
#include "tests/shell/scripted_ui.h"

#include <QLabel>
#include <QLineEdit>

namespace torvex::shell::gui::test {
namespace {

const std::string kTwoDevices = board_text({"zanKMR4210", "zanKMR5110"});

// A session on a simulated board with an interface of one kind, and what its grid shows.
struct Harness {
    virtual ~Harness() = default;
    virtual UserInterface& ui() = 0;
    virtual ShellSession& session() = 0;
    virtual std::string shown_status(int row) = 0;
    virtual std::string shown_file(int row) = 0;
    // The person answers the next question No and gives `path` to the file dialog that follows.
    virtual void answer_no_then_file(const std::string& path) = 0;
    TempDir dir;
};

// The scripted and console interfaces over a session of their own.
template <typename Ui>
struct SessionHarness : Harness {
    explicit SessionHarness(std::unique_ptr<Ui> made)
        : board(shell::test::ChainRig::make_board(kTwoDevices)),
          engine(*board, *board),
          interface(std::move(made)),
          shell_session(devices, engine, *interface) {
        operations = install_device_operations(engine);
        shell_session.log_path = dir.path() / "downld.log";
    }
    UserInterface& ui() override { return *interface; }
    ShellSession& session() override { return shell_session; }

    DeviceList devices = every_device();
    std::unique_ptr<sim::SimulatedBoard> board;
    Engine engine;
    std::unique_ptr<Ui> interface;
    ShellSession shell_session;
    std::shared_ptr<const DeviceOperationOutputs> operations;
};

struct ScriptedHarness : SessionHarness<shell::test::ScriptedUi> {
    ScriptedHarness() : SessionHarness(std::make_unique<shell::test::ScriptedUi>()) {
        interface->shown_rows = &shell_session.setup();
    }
    std::string shown_status(int row) override { return interface->shown_status[row]; }
    std::string shown_file(int row) override { return interface->shown_file[row]; }
    void answer_no_then_file(const std::string& path) override {
        interface->box_answers.push_back(BoxAnswer::no);
        interface->dialog_answers.push_back(path);
    }
};

// The console has no live grid: its grid is the row table a command prints when it ends (index, device,
// operation, status, file). The checks read the row's cells from that table as printed.
struct ConsoleHarness : SessionHarness<cli::ConsoleUi> {
    ConsoleHarness() : SessionHarness(std::make_unique<cli::ConsoleUi>(out, err, &person, std::nullopt, false)) {}
    std::string shown_status(int row) override { return table_cells(row).first; }
    std::string shown_file(int row) override { return table_cells(row).second; }
    // Status and file of the table's line for `row`: "%3d  " index, the device and the operation in
    // columns of at least 6 and 16, then the status in one of at least 6, two blanks and the file.
    std::pair<std::string, std::string> table_cells(int row) {
        std::ostringstream table;
        cli::print_row_table(table, shell_session.setup());
        std::istringstream lines(table.str());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            int index = 0;
            std::string device;
            if (!(words >> index >> device) || index != row || line.size() < 5) continue;
            const std::size_t status_at = 5 + std::max<std::size_t>(device.size(), 6) + 2 + 16 + 2;
            if (line.size() < status_at) return {"(short line) " + line, ""};
            const std::string rest = line.substr(status_at);
            const std::size_t status_end = rest.find("  ", std::min<std::size_t>(6, rest.size()));
            if (status_end == std::string::npos) return {"(no file column) " + line, ""};
            std::string status = rest.substr(0, status_end);
            while (status.size() > 1 && status.back() == ' ') status.pop_back();
            return {status, rest.substr(status_end + 2)};
        }
        return {"(no line for the row)", "(no line for the row)"};
    }
    void answer_no_then_file(const std::string& path) override {
        person.clear();
        person.str("n\n" + path + "\n");
    }
    std::ostringstream out, err;
    std::istringstream person;  // the terminal: nothing typed unless a test types it
};

struct WindowHarness : Harness {
    WindowHarness() : rig(kTwoDevices) {}
    UserInterface& ui() override { return rig.frame; }
    ShellSession& session() override { return rig.session(); }
    RowSlot* slot_of(int row) {
        if (!rig.frame.grid()) return nullptr;
        for (RowSlot* s : rig.frame.grid()->row_slots())
            if (s->row_index() == row) return s;
        return nullptr;
    }
    std::string shown_status(int row) override {
        RowSlot* s = slot_of(row);
        return s ? s->status_label()->text().toStdString() : std::string("(no slot)");
    }
    std::string shown_file(int row) override {
        RowSlot* s = slot_of(row);
        return s ? s->file_field()->text().toStdString() : std::string("(no slot)");
    }
    void answer_no_then_file(const std::string& path) override {
        rig.modals.press(QMessageBox::No);
        rig.modals.choose_file(path);
    }
    GuiRig rig;
};

template <typename T>
class InterfaceContract : public ::testing::Test {
protected:
    T harness;
};

using Interfaces = ::testing::Types<ScriptedHarness, ConsoleHarness, WindowHarness>;
TYPED_TEST_SUITE(InterfaceContract, Interfaces);

TYPED_TEST(InterfaceContract, UnansweredQuestionsTakeTheSafeChoice) {
    UserInterface& ui = this->harness.ui();
    EXPECT_EQ(ui.message_box("x", "t", BoxIcon::warning, BoxButtons::ok), BoxAnswer::ok);
    EXPECT_EQ(ui.message_box("a.jed\r\nThis file already exists\r\nOverwrite existing file?", "Overwrite existing file",
                             BoxIcon::warning, BoxButtons::yes_no),
              BoxAnswer::no);
    EXPECT_EQ(ui.message_box("Save current configuration setup?", "Save Configuration Setup", BoxIcon::question,
                             BoxButtons::yes_no_cancel),
              BoxAnswer::cancel);
    EXPECT_FALSE(ui.save_file_dialog({"New File Name", "JED (*.jed)|*.jed", "", false, true}).has_value());
    EXPECT_FALSE(
        ui.open_file_dialog({"Open  .DLD  File", "DLD (*.dld)|*.dld|ALL (*.*)|*.*||", "DLD", true, false}).has_value());
    EXPECT_FALSE(ui.ask_device_count().has_value());
}

TYPED_TEST(InterfaceContract, TheGridShowsEveryStatusARunWrites) {
    ShellSession& session = this->harness.session();
    ASSERT_TRUE(scan_board(session));
    session.setup().edit_operation(1, OperationCode::checksum);
    session.setup().edit_operation(2, OperationCode::erase);
    run_operation(session);
    for (int k = 1; k <= 2; ++k) {
        const std::string status = session.setup().row_at(k)->status;
        EXPECT_NE(status, "NA");
        EXPECT_EQ(this->harness.shown_status(k), status) << k;
    }
    EXPECT_EQ(session.setup().row_at(2)->status, "DONE");
}

TYPED_TEST(InterfaceContract, TheGridShowsTheFileNameReadAndSaveChose) {
    ShellSession& session = this->harness.session();
    ASSERT_TRUE(scan_board(session));
    const std::string existing = this->harness.dir.write("old.jed", "keep");
    const std::string chosen = this->harness.dir.file("new.jed");
    session.setup().edit_file(1, existing);
    session.setup().edit_operation(1, OperationCode::read_and_save);
    session.setup().edit_operation(2, OperationCode::no_operation);
    // No to the overwrite question, then a name in the "New File Name" dialog.
    this->harness.answer_no_then_file(chosen);
    run_operation(session);
    EXPECT_EQ(session.setup().row_at(1)->file, chosen);
    EXPECT_EQ(torvex::test::read_whole(existing), "keep");
    EXPECT_EQ(this->harness.shown_file(1), chosen);
    EXPECT_EQ(this->harness.shown_status(1), "DONE");
}

}  // namespace
}  // namespace torvex::shell::gui::test
