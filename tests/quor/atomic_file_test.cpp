// Writes replace a file only when they succeed and never leave a partial file behind.
#include "quor/io/atomic_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace torvex::quor {
namespace {

namespace fs = std::filesystem;

// Passes callbacks that fill or drain a stream, in a temporary directory where leftovers can be
// counted. A write fails if its callback returns false, the stream goes bad or the directory is
// missing, and the target then keeps its earlier state.
class AtomicFileTest : public ::testing::Test {
protected:
    torvex::test::TempDir temp_{"quor-atomic"};
    // Initialised from temp_, so it must stay declared after it.
    const fs::path& dir_ = temp_.path();
};

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    const fs::path target = dir_ / "DATA.LA";
    ASSERT_TRUE(write_file_atomically(target, [](std::ostream& o) { return static_cast<bool>(o << "good"); }));
    const auto failed = write_file_atomically(target, [](std::ostream& o) {
        o << "half";
        return false;
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(torvex::test::read_whole(target), "good");
    // One entry is the target itself; a leftover temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FailedFirstWriteLeavesNothing) {
    const fs::path target = dir_ / "QUOR_WAV.PCX";
    EXPECT_FALSE(write_file_atomically(target, [](std::ostream& o) {
        o.setstate(std::ios::badbit);
        return true;  // the stream state alone marks the failure
    }));
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_FALSE(write_file_atomically(dir_ / "missing" / "X.CAP", [](std::ostream&) { return true; }));
}

TEST_F(AtomicFileTest, ReadFailsForAMissingFile) {
    // The callback would report success, so the failure has to come from opening the file.
    EXPECT_FALSE(read_file(dir_ / "none.LA", [](std::istream&) { return true; }));
    ASSERT_TRUE(write_file_atomically(dir_ / "x", [](std::ostream& o) { return static_cast<bool>(o << "abc"); }));
    std::string got;
    EXPECT_TRUE(read_file(dir_ / "x", [&](std::istream& i) { return static_cast<bool>(i >> got); }));
    EXPECT_EQ(got, "abc");
}

}  // namespace
}  // namespace torvex::quor
