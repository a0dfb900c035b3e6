// The row table the setup commands print: every column starts where its heading starts, whatever the
// length of the names in it, and no name is cut.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/setup_report.h"

namespace torvex::cli {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(RowTable, ColumnsStartUnderTheirHeadingsWhateverTheNames) {
    struct Case {
        const char* what;
        std::vector<RowRecord> rows;
    };
    // The third case leaves status and file empty in its second row, and its position 12 has two
    // digits, so blank cells and a wider number must keep the columns in place too.
    const Case cases[] = {
        {"short names", {{1, "4210", "Program & Verify", "PASS", "a.jed", {}}}},
        {"a long device name",
         {{1, "zanKMR5110QN", "Program & Verify", "PASS", "a.jed", {}}, {2, "4210", "Verify", "FAIL", "b.jed", {}}}},
        {"a long operation and status",
         {{1, "WXS07", "Read & Save (UES)", "NOT DONE", "c.jed", {}}, {12, "26M08", "Erase", "", "", {}}}},
        {"a very long device name", {{3, std::string(70, 'D'), "Checksum", "1A2B", "d.jed", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        print_row_table(out, SetupReport{.command = "run", .setup = "x.dld", .rows = c.rows});
        const std::vector<std::string> lines = lines_of(out.str());
        // The loop below indexes lines[k + 1], so the count has to be right before it starts.
        ASSERT_EQ(lines.size(), c.rows.size() + 1) << out.str();
        const std::string& heading = lines[0];
        const std::size_t device_at = heading.find("device");
        const std::size_t operation_at = heading.find("operation");
        const std::size_t status_at = heading.find("status");
        const std::size_t file_at = heading.find("file");
        ASSERT_NE(file_at, std::string::npos) << heading;
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            const RowRecord& row = c.rows[k];
            const std::string& line = lines[k + 1];
            // The position is right-aligned in three characters and followed by two blanks: "  1
            // " and " 12  " are both five long, so the device column starts at offset 5 either
            // way.
            EXPECT_EQ(line.substr(0, device_at), (row.position < 10 ? "  " : " ") + std::to_string(row.position) + "  ")
                << line;
            // Compares just as many characters as the name has, so padding may follow, but a name
            // cut short fails, such as the one of 70 letters.
            EXPECT_EQ(line.compare(device_at, row.device.size(), row.device), 0) << line;
            EXPECT_EQ(line.compare(operation_at, row.operation.size(), row.operation), 0) << line;
            EXPECT_EQ(line.compare(status_at, row.status.size(), row.status), 0) << line;
            // The file is the last column, so nothing may follow it. With an empty name the line
            // must still reach file_at, since substr throws when the offset lies past the end.
            EXPECT_EQ(line.substr(file_at), row.file) << line;
            // Between columns only blanks, at least two of them.
            EXPECT_EQ(line.substr(operation_at - 2, 2), "  ") << line;
            EXPECT_EQ(line.substr(status_at - 2, 2), "  ") << line;
            EXPECT_EQ(line.substr(file_at - 2, 2), "  ") << line;
        }
    }
    // Names that fit keep the usual heading.
    std::ostringstream usual;
    // "Program & Verify" has 16 characters and two blanks follow, so status starts 18 after
    // operation: the 9 letters of that heading plus 9 blanks.
    print_row_table(usual, SetupReport{.rows = cases[0].rows});
    EXPECT_EQ(lines_of(usual.str())[0], "row  device  operation         status  file");
}

}  // namespace
}  // namespace torvex::cli
