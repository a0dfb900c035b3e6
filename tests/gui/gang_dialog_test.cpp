// Production Gang in the desktop program: the saved setup run on several simulated boards at once with the
// line's serials, a board with a dead device failing alone (its number void), each board's rows in the
// table, every board recorded; a range that does not hold every board refuses them all before any clock.
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <fstream>

#include "production/production_database.h"
#include "production/serial_numbers.h"
#include "shell/gui/gang_dialog.h"
#include "shell/gui/gang_ports.h"
#include "sim/board_file.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// Runs a saved two-row setup on boards kept as description files, once through the gang dialog and
// otherwise by calling the main frame's run_gang directly. SetUp scans the rig's board, writes the
// setup file and marks the setup as saved, which a gang run requires. The results are then
// compared across the places that must agree: the dialog's table, the UES in the board files, and
// the serial states in the production database.
class Gang : public ::testing::Test {
protected:
    static MainFrameOptions options_for(const std::filesystem::path& database) {
        MainFrameOptions options = font_mode(false);
        options.records = {.database = database, .port = "sim:rig"};
        options.gang_ports = connected_ports({});
        return options;
    }
    void SetUp() override {
        ASSERT_TRUE(scan_and_fill_rows(rig_, 2, "zanKMR4210"));
        const std::string setup_path = (rig_.dir.path() / "gang.dld").string();
        // One line for each scanned row. The temporary stream closes at the end of the statement,
        // so the file is complete before a run reads it.
        std::ofstream(setup_path) << "4210  PV  " << (rig_.dir.path() / "f1.jed").string() << "\n4210  PV  "
                                  << (rig_.dir.path() / "f2.jed").string() << "\n";
        // The setup saved to its own file, which each board's worker reads.
        ConfigurationSetup& setup = rig_.session().setup();
        ASSERT_TRUE(setup.exists);
        setup.file_name = setup_path;
        setup.has_file_name = true;
        setup.modified = false;
    }
    std::string board(const std::string& name, bool dead = false) {
        const std::string path = (rig_.dir.path() / (name + ".board")).string();
        // The last argument holds one block per device, so a dead board has a first device that
        // answers and a second that does not.
        std::ofstream(path) << board_text({"zanKMR4210", "zanKMR4210"}, "cable looped\n",
                                          {"security off\n", dead ? "security off\nno-answer\n" : "security off\n"});
        return "sim:" + path;
    }
    static std::string ues_of(const std::string& port) {
        // Drops the four characters of "sim:" that board() put before the path.
        std::ifstream in(port.substr(4));
        // The callback answers each request with an error, so a description that depends on it
        // cannot be read and the result is an empty string.
        auto read = sim::read_board_description(in, port, [](const std::string&) {
            return std::expected<std::vector<std::uint8_t>, std::string>(std::unexpected("none"));
        });
        return read ? sim::ues_hex(read->devices.at(0)) : "";
    }

    // Declared before rig_, whose initializer uses its path. Members are destroyed in reverse, so
    // the rig goes before the folder holding its database.
    TempDir records_;
    GuiRig rig_{board_text({"zanKMR4210", "zanKMR4210"}), options_for(records_.path() / "production.sqlite")};
};

TEST_F(Gang, EveryBoardRunsAtOnceAndADeadOneFailsAlone) {
    production::LineSettings line;
    line.serial = production::SerialOptions{.start = 1000};
    rig_.frame.set_line_settings(line);
    const std::vector<std::string> ports{board("a"), board("dead", true), board("c")};
    GangDialog dialog([this](const std::vector<std::string>& p) { return rig_.frame.run_gang(p); }, nullptr);
    // The empty line between the second and third port must not count as a board: three are
    // expected, not four.
    dialog.ports_field()->setPlainText(QString::fromStdString(ports[0] + "\n" + ports[1] + "\n\n" + ports[2] + "\n"));
    dialog.run();
    EXPECT_EQ(dialog.summary_text(), "2 of 3 boards passed") << dialog.summary_text().toStdString();
    QTreeWidget* boards = dialog.boards();
    ASSERT_EQ(boards->topLevelItemCount(), 3);
    // A set, because which board gets which number is not fixed; only the three numbers together
    // are.
    std::set<std::int64_t> given;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* item = boards->topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdString(), ports[static_cast<std::size_t>(i)]);
        EXPECT_EQ(item->text(2), i == 1 ? "FAIL" : "PASS");
        ASSERT_EQ(item->childCount(), 2);
        // Child 1 is the second device, the one given no-answer on the dead board.
        EXPECT_EQ(item->child(1)->text(3), i == 1 ? "FAIL" : "PASS") << i;
        given.insert(item->text(1).toLongLong());
    }
    EXPECT_EQ(given, (std::set<std::int64_t>{1000, 1001, 1002})) << "each board its own number";
    // Leaves out index 1, the dead board, whose number is void.
    for (const int i : {0, 2}) {
        const std::int64_t serial = boards->topLevelItem(i)->text(1).toLongLong();
        EXPECT_EQ(ues_of(ports[static_cast<std::size_t>(i)]), production::serial_ues_text(serial, 20));
    }
    auto db = production::ProductionDatabase::open(records_.path() / "production.sqlite");
    ASSERT_TRUE(db);
    const auto serials = (*db)->serials();
    ASSERT_TRUE(serials);
    ASSERT_EQ(serials->size(), 3u);
    for (const production::SerialState& s : *serials) {
        // The dead board's number is taken from the table, since it may be any of the three.
        const bool dead = s.serial == boards->topLevelItem(1)->text(1).toLongLong();
        EXPECT_EQ(s.state, dead ? "void" : "pass") << s.serial;
    }
    for (const std::string& port : ports)
        EXPECT_TRUE(std::filesystem::exists(rig_.dir.path() / production::gang_log_name(port)))
            << "the log of " << port;
}

TEST_F(Gang, ARangeThatDoesNotHoldEveryBoardStartsNone) {
    production::LineSettings line;
    // 1000 to 1001 holds two numbers for three boards, one too few.
    line.serial = production::SerialOptions{.start = 1000, .end = 1001};
    rig_.frame.set_line_settings(line);
    const std::vector<std::string> ports{board("a"), board("b"), board("c")};
    const std::string before = torvex::test::read_whole(ports[0].substr(4));
    const production::GangResult result = rig_.frame.run_gang(ports);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.refused.find("passes --serial-end 1001"), std::string::npos) << result.refused;
    // The board file is the same byte for byte, so the refusal came before anything was written to
    // it.
    EXPECT_EQ(torvex::test::read_whole(ports[0].substr(4)), before);
    // The range is still one short, but the refusal must now name the unsaved setup.
    rig_.session().setup().modified = true;
    EXPECT_NE(rig_.frame.run_gang(ports).refused.find("save the setup first"), std::string::npos);
}

}  // namespace
}  // namespace torvex::shell::gui::test
