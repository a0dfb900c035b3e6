// The one rule over a command's files: which pairs of uses are one file, and which of those are refused.
#include "files/file_uses.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh fixture, so links and files one test adds are not seen by another. Here
// a.jed can be reached by several names, while b.jed is a separate file.
class FileUsesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("a.jed", "fuses");
        dir_.write("b.jed", "other fuses");
        // A fatal failure in SetUp keeps the test body from running, so no case is judged without
        // its hard link.
        ASSERT_EQ(::link(dir_.file("a.jed").c_str(), dir_.file("hard.jed").c_str()), 0);
        fs::create_symlink("a.jed", dir_.path() / "soft.jed");
        fs::create_symlink("missing.jed", dir_.path() / "dangling.jed");
        fs::create_directory(dir_.path() / "sub");
        ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
    }
    // Puts just two uses to overlapping_use, in the order given and with no numbered outputs, so a
    // result can only come from this pair. The roles are fixed by position, which lets a test see
    // when the message turns the order round.
    std::optional<std::string> clash(const std::string& first, Access a, const std::string& second, Access b) {
        return overlapping_use(
            {.files = {{"the first", dir_.file(first), a}, {"the second", dir_.file(second), b}}, .numbered = {}});
    }
    test::TempDir dir_{"torvex-file-uses"};
};

TEST_F(FileUsesTest, TwoNamesOfOneFileAreOneFile) {
    struct Case {
        const char* first;
        const char* second;
        bool same;
    };
    const Case cases[] = {
        {"a.jed", "a.jed", true},
        {"a.jed", "hard.jed", true},            // a hard link
        {"a.jed", "soft.jed", true},            // a symbolic link
        {"a.jed", "sub/../a.jed", true},        // another spelling
        {"new.jed", "sub/../new.jed", true},    // not there yet: the same place
        {"dangling.jed", "missing.jed", true},  // a link to a file to come, and that file
        {"a.jed", "b.jed", false},
        {"new.jed", "sub/new.jed", false},
        {"fifo", "fifo", false},  // written to, never replaced: nothing is destroyed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        // One side has to write, since two reads never clash; the write is also listed first, so
        // the message keeps the table's order.
        const auto said = clash(c.first, Access::write, c.second, Access::read);
        EXPECT_EQ(said.has_value(), c.same);
        if (said) {
            // Both paths appear as the caller spelled them: the soft.jed row expects soft.jed in
            // the message, not the a.jed it leads to.
            EXPECT_EQ(*said, "the first " + dir_.file(c.first) + " is the second " + dir_.file(c.second));
        }
    }
}

TEST_F(FileUsesTest, OnlyAWriteMakesAClashAndTheWriteIsNamedFirst) {
    EXPECT_FALSE(clash("a.jed", Access::read, "hard.jed", Access::read)) << "two reads of one file are fine";
    // The read is listed first here, yet the message opens with the second use because that one
    // writes.
    EXPECT_EQ(clash("a.jed", Access::read, "hard.jed", Access::write),
              "the second " + dir_.file("hard.jed") + " is the first " + dir_.file("a.jed"));
    EXPECT_EQ(clash("a.jed", Access::read_and_write, "a.jed", Access::write),
              "the second " + dir_.file("a.jed") + " is the first " + dir_.file("a.jed"))
        << "a plain write is named before a file that is read and written back";
    EXPECT_TRUE(clash("new.jed", Access::write, "new.jed", Access::write)) << "two writes of one file";
}

TEST_F(FileUsesTest, NumberedOutputsAreTheFilesOfTheirFormThatStand) {
    // The last four names each miss the form in one way: no digits, a letter before the digit, a
    // longer suffix, another prefix.
    for (const char* name : {"v0.tst", "v1.tst", "v12.tst", "v.tst", "vx1.tst", "v1.tst.bak", "w0.tst"})
        dir_.write(name, "vectors");
    const NumberedOutputs outputs{.role = "the output file", .directory = dir_.path(), .prefix = "v", .suffix = ".tst"};
    std::vector<std::string> names;
    for (const fs::path& member : existing_members(outputs)) names.push_back(member.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"v0.tst", "v1.tst", "v12.tst"}));

    // The header is only read, so a clash must come from the numbered outputs counting as written.
    const auto header = [&](const std::string& name) {
        return overlapping_use({.files = {{"the header file", dir_.file(name), Access::read}}, .numbered = {outputs}});
    };
    EXPECT_EQ(header("v12.tst"),
              "the output file " + dir_.file("v12.tst") + " is the header file " + dir_.file("v12.tst"));
    // The link's own name does not fit the form, so only following it to v1.tst reveals the clash.
    fs::create_symlink("v1.tst", dir_.path() / "head-link");
    EXPECT_TRUE(header("head-link")) << "a link to one of the outputs";
    EXPECT_FALSE(header("w0.tst"));
    EXPECT_FALSE(header("v.tst"));
}

}  // namespace
}  // namespace torvex::files
