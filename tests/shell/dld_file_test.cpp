// The .dld form: reading (blank lines, invalid devices and operations, J tokens, the 60-row limit, long
// lines) and the written form, including the round trip of rows File Save writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/model/configuration_setup.h"
#include "shell/model/dld_file.h"

namespace torvex::shell {
namespace {

// Feeds .dld text through read_dld_rows into a ConfigurationSetup and checks the rows, messages
// and flags that come out, then checks the exact bytes dld_text gives for a setup. The tests take
// their device names from full_list(), so a row's device number is an index into that list and -1
// means no device. Most read cases sit in one table, and the row limit and a second read into the
// same setup have tests of their own. The write tests mostly fill the setup by reading first, and
// one of them reads its own output back to show that nothing is lost.
DeviceList full_list() {
    return DeviceList(std::vector<std::string>(kKnownDeviceNames.begin(), kKnownDeviceNames.end()));
}

// The device is given by name and compared through device_name_of, so a case does not depend on
// where the name stands in the list.
struct ExpectedRow {
    const char* device;  // nullptr: -1
    OperationCode operation;
    const char* file;
};

// The messages are compared as a whole list, so an empty one asserts that the reader reported
// nothing.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<ExpectedRow> rows;
    std::vector<std::string> messages;
    bool j_flag;
};

constexpr auto PV = OperationCode::program_and_verify;
constexpr auto V = OperationCode::verify;
constexpr auto C = OperationCode::checksum;
constexpr auto NOP = OperationCode::no_operation;
// These two come as a pair, and the row then holds Program & Verify. A missing operation field
// gives them just as an unknown token does.
const std::string kInvalidOp = "\tThe operation is invalid.\r\n";
const std::string kDefaultOp = "\tThe operation default is Program & Verify.\r\n";

TEST(ReadDldRows, Cases) {
    // Row numbers in messages count non-blank lines: zanfoo stands on the seventh line of its text
    // but is row 5. The NUL case passes its length, 10, because a string made from the bare
    // literal would end at the NUL. Literals such as "\xBC" "fung" are split because the hex
    // escape would otherwise take the f as another digit.
    const ReadCase cases[] = {
        {"three lines, one blank",
         "4210 pv a.jed\r\n  \r\nzanwxs07 C\r\n",
         {{"4210", PV, "a.jed"}, {"WXS07", C, ""}},
         {},
         false},
        {"invalid operation", "4220 XYZ b.jed\r\n", {{"4220", PV, "b.jed"}}, {kInvalidOp, kDefaultOp}, false},
        {"invalid device in the fifth non-blank line",
         "4210 PV\r\n\r\n4220 PV\r\n\t\r\n4230 PV\r\n4240 PV\r\nzanfoo V c.jed\r\n",
         {{"4210", PV, ""}, {"4220", PV, ""}, {"4230", PV, ""}, {"4240", PV, ""}, {nullptr, V, "c.jed"}},
         {"\tIn row 5 of the input file, the device zanfoo is invalid.\r\n"},
         false},
        {"mistyped device: the nearest names of the device list follow",
         "4211 PV\r\n",
         {{nullptr, PV, ""}},
         {"\tIn row 1 of the input file, the device 4211 is invalid.\r\n", "\tDid you mean '4210'?\r\n"},
         false},
        {"device only", "5110\r\n", {{"5110", PV, ""}}, {kInvalidOp, kDefaultOp}, false},
        {"J tokens",
         "4210 JPV a.jed\r\n4220 jv b.jed\r\n4230 JNOP\r\n",
         {{"4210", PV, "a.jed"}, {"4220", V, "b.jed"}, {"4230", NOP, ""}},
         {},
         true},
        {"fields after the third ignored, tabs split",
         "4210\tV\tx.jed extra words\n",
         {{"4210", V, "x.jed"}},
         {},
         false},
        {"file name case kept, no CR", "26m08 c Dir/File.JED", {{"26M08", C, "Dir/File.JED"}}, {}, false},
        {"nothing but blanks", " \r\n\t\r\n\r\n", {}, {}, false},
        {"a NUL in a device name is shown escaped",
         std::string("4210\0 PV\r\n", 10),
         {{nullptr, PV, ""}},
         {"\tIn row 1 of the input file, the device 4210\\x00 is invalid.\r\n",
          "\tDid you mean '4210' or '4210X'?\r\n"},
         false},
        {"a UTF-8 device name is kept, a Latin-1 byte escaped",
         "Pr\xC3\xBC"
         "fung PV\r\nPr\xFC"
         "fung PV\r\n",
         {{nullptr, PV, ""}, {nullptr, PV, ""}},
         {"\tIn row 1 of the input file, the device Pr\xC3\xBC"
          "fung is invalid.\r\n",
          "\tIn row 2 of the input file, the device Pr\\xFC"
          "fung is invalid.\r\n"},
         false},
        {"messages in row order",
         "bad1 PV\r\n4210 ??\r\n",
         {{nullptr, PV, ""}, {"4210", PV, ""}},
         {"\tIn row 1 of the input file, the device bad1 is invalid.\r\n", kInvalidOp, kDefaultOp},
         false},
    };
    const DeviceList list = full_list();
    for (const ReadCase& c : cases) {
        ConfigurationSetup setup(list);
        std::istringstream in(c.text);
        const DldReadReport report = read_dld_rows(in, "x.dld", setup);
        EXPECT_EQ(report.messages, c.messages) << c.name;
        EXPECT_FALSE(report.too_many_rows) << c.name;
        EXPECT_EQ(setup.j_flag, c.j_flag) << c.name;
        // This holds for the text of blanks too: a setup that was read exists even with no rows.
        EXPECT_TRUE(setup.exists) << c.name;
        // An ASSERT is needed here, since the loop below indexes c.rows by the setup's own row
        // count.
        ASSERT_EQ(setup.row_count(), static_cast<int>(c.rows.size())) << c.name;
        // Setup rows count from 1 and the expected vector from 0, hence the k - 1 below.
        for (int k = 1; k <= setup.row_count(); ++k) {
            const ConfigRow& row = *setup.row_at(k);
            const ExpectedRow& want = c.rows[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(row.index, k) << c.name;
            if (want.device == nullptr)
                EXPECT_EQ(row.device, -1) << c.name << " row " << k;
            else
                EXPECT_EQ(setup.device_name_of(row), want.device) << c.name << " row " << k;
            EXPECT_EQ(row.operation, want.operation) << c.name << " row " << k;
            EXPECT_EQ(row.file, want.file) << c.name << " row " << k;
            EXPECT_EQ(row.status, "NA") << c.name << " row " << k;
        }
    }
}

TEST(ReadDldRows, SixtyOneLinesGiveSixtyRowsAndTheWarning) {
    std::string text;
    // Each line has its own file name, so the check of row 60 shows that it is the 61st line that
    // was dropped and not an earlier one.
    for (int i = 1; i <= 61; ++i) text += "4210 V f" + std::to_string(i) + ".jed\r\n";
    const DeviceList list = full_list();
    ConfigurationSetup setup(list);
    std::istringstream in(text);
    // The path given here is the one the warning quotes.
    const DldReadReport report = read_dld_rows(in, "/tmp/big.dld", setup);
    EXPECT_TRUE(report.too_many_rows);
    EXPECT_EQ(report.too_many_text,
              "Number of devices in the configuration setup file\r\n/tmp/big.dld\r\nexceeded 60. "
              "Only the first 60 devices are read.");
    ASSERT_EQ(setup.row_count(), 60);
    EXPECT_EQ(setup.row_at(60)->file, "f60.jed");
}

TEST(ReadDldRows, ReadingReplacesRowsAndClearsTheJFlag) {
    const DeviceList list = full_list();
    ConfigurationSetup setup(list);
    std::istringstream first("4210 JV a.jed\r\n4220 V\r\n4230 V\r\n");
    read_dld_rows(first, "a.dld", setup);
    // Without the flag set by the first read, the later check that it is cleared would prove
    // nothing.
    ASSERT_TRUE(setup.j_flag);
    std::istringstream second("5110 V b.jed\r\n");
    read_dld_rows(second, "b.dld", setup);
    EXPECT_FALSE(setup.j_flag);
    // The first read left three rows, so a count of 1 shows that the second read replaces them and
    // does not append.
    ASSERT_EQ(setup.row_count(), 1);
    EXPECT_EQ(setup.row_at(1)->file, "b.jed");
}

TEST(WriteDldRows, ThreeRowsOneWithoutFile) {
    const DeviceList list = full_list();
    ConfigurationSetup setup(list);
    std::istringstream in("4240k V first.jed\r\nwxs09 E\r\n26M08 RS /abs/path/third.jed\r\n");
    read_dld_rows(in, "a.dld", setup);
    // A written row is the device, two spaces, the operation token, four spaces, the file, one
    // space and CR LF. The row without a file therefore ends in five spaces after its E. Names
    // typed in lower case come out as the device list spells them.
    EXPECT_EQ(dld_text(setup),
              "4240K  V    first.jed \r\n"
              "WXS09  E     \r\n"
              "26M08  RS    /abs/path/third.jed \r\n");
}

TEST(WriteDldRows, JTokensAreSavedAsPlainTokensAndTheFlagStays) {
    const DeviceList list = full_list();
    ConfigurationSetup setup(list);
    std::istringstream in("4210 JPV a.jed\r\n4220 JV b.jed\r\n4230 JNOP\r\n");
    read_dld_rows(in, "a.dld", setup);
    // The J is held in the setup's flag and not in the rows, so the saved text no longer carries
    // it. Writing leaves the flag alone, and close() clears it.
    EXPECT_EQ(dld_text(setup), "4210  PV    a.jed \r\n4220  V    b.jed \r\n4230  NOP     \r\n");
    EXPECT_TRUE(setup.j_flag);
    setup.close();
    EXPECT_FALSE(setup.j_flag);
}

TEST(WriteDldRows, SavedSetupReadsBackAsItWas) {
    const DeviceList list = full_list();
    ConfigurationSetup setup(list);
    // Row 1 keeps the device and operation that build gives it, so the round trip covers default
    // values as well as edited ones.
    setup.build(3);
    // 1 + 120 + 1 + 128 + 4 characters make 254, which tests that a long file name is neither cut
    // by the writer nor by the reader.
    const std::string long_path = "/" + std::string(120, 'd') + "/" + std::string(128, 'f') + ".jed";
    ASSERT_EQ(long_path.size(), 254u);
    setup.edit_file(1, long_path);
    setup.edit_device(2, -1);  // a row without a device still gets a name
    setup.edit_operation(2, OperationCode::checksum);
    setup.edit_device(3, static_cast<std::int16_t>(list.index_of("WXS11")));
    setup.edit_operation(3, OperationCode::read_and_save);
    setup.edit_file(3, "r.jed");

    const std::string text = dld_text(setup);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_NE(text.find("(none)  C     \r\n"), std::string::npos);

    ConfigurationSetup again(list);
    std::istringstream in(text);
    const DldReadReport report = read_dld_rows(in, "a.dld", again);
    ASSERT_EQ(again.row_count(), 3);
    for (int k = 1; k <= 3; ++k) {
        // Row 2 matches because the reader turns any name it does not know into -1, so "(none)"
        // needs no special treatment there.
        EXPECT_EQ(again.row_at(k)->device, setup.row_at(k)->device) << k;
        EXPECT_EQ(again.row_at(k)->operation, setup.row_at(k)->operation) << k;
        EXPECT_EQ(again.row_at(k)->file, setup.row_at(k)->file) << k;
    }
    // The placeholder is reported as an invalid device when read, as any unknown name is.
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"\tIn row 2 of the input file, the device (none) is invalid.\r\n"});
}

TEST(ConfigurationSetup, DefaultDeviceTableCoversAllSixtyRows) {
    const DeviceList list = full_list();
    ConfigurationSetup setup(list);
    auto& table = setup.default_device_table();
    // Entry k belongs to row k, so 60 rows need 61 entries and entry 0 serves no row.
    EXPECT_EQ(table.size(), 61u);
    setup.reset_default_device_table(0);
    // The table is held by reference, so these writes go into the setup itself. They must come
    // after the reset, which fills the table with one value, and before build, which takes each
    // row's device from it.
    table[1] = 3;
    table[60] = 7;
    setup.build(60);
    ASSERT_EQ(setup.row_count(), 60);
    EXPECT_EQ(setup.row_at(1)->device, 3);
    // Row 2 was not set by hand and so shows the value of the reset.
    EXPECT_EQ(setup.row_at(2)->device, 0);
    EXPECT_EQ(setup.row_at(60)->device, 7);
    EXPECT_EQ(setup.row_at(60)->index, 60);
    EXPECT_FALSE(setup.modified);  // building is not an edit
    EXPECT_TRUE(setup.exists);
    EXPECT_TRUE(setup.check_enabled);
}

}  // namespace
}  // namespace torvex::shell
