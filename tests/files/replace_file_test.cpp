// Replacing a file through a temporary file beside it: contents, permissions, failures, two at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <set>
#include <string>

#include "files/replace_file.h"
#include "tests/files/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

namespace fs = std::filesystem;
using torvex::test::FileSizeLimit;
using torvex::test::names_in;
using torvex::test::read_whole;
using torvex::test::TempDir;

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(ReplaceFile, ReplacesTheContentsAndKeepsTheOldPermissions) {
    TempDir dir;
    const std::string path = dir.write("a.jed", "old contents, longer than the new ones");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const auto replaced = replace_file(path, "new");
    ASSERT_TRUE(replaced.has_value()) << replaced.error();
    EXPECT_EQ(read_whole(path), "new");
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.jed"});
}

TEST(ReplaceFile, ANewFileGetsWhatTheUmaskAllows) {
    TempDir dir;
    const mode_t old_mask = ::umask(027);
    const auto replaced = replace_file(dir.file("new.dld"), "text\r\n");
    ::umask(old_mask);
    ASSERT_TRUE(replaced.has_value()) << replaced.error();
    EXPECT_EQ(read_whole(dir.file("new.dld")), "text\r\n");
    EXPECT_EQ(mode_of(dir.file("new.dld")), 0640u);  // not the 0600 of the temporary file
}

// Each way to fail leaves what was there (or nothing) and no temporary file, and the text names the target.
TEST(ReplaceFile, AFailureLeavesTheOldStateAndNoTemporaryFile) {
    TempDir dir;
    const std::string kept = dir.write("kept.board", "device 4210\n");
    const std::string blocked = dir.file("blocked.dld");
    fs::create_directory(blocked);
    dir.write("blocked.dld/inside", "x");

    auto missing = replace_file(dir.file("no-such-dir/x.jed"), "text");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("no-such-dir/x.jed"), std::string::npos) << missing.error();

    auto directory = replace_file(blocked, "text");
    ASSERT_FALSE(directory.has_value());
    EXPECT_NE(directory.error().find("blocked.dld"), std::string::npos) << directory.error();
    EXPECT_EQ(read_whole(dir.file("blocked.dld/inside")), "x");

    {
        const FileSizeLimit full_disk(4);
        auto unwritten = replace_file(kept, "device 4210\ndevice 5110\n");
        ASSERT_FALSE(unwritten.has_value());
        EXPECT_NE(unwritten.error().find("cannot write"), std::string::npos) << unwritten.error();
        EXPECT_NE(unwritten.error().find("kept.board"), std::string::npos) << unwritten.error();
    }
    EXPECT_EQ(read_whole(kept), "device 4210\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"blocked.dld", "kept.board"}));
}

// A writer that cannot make the contents, or whose stream failed under it, replaces nothing.
TEST(ReplaceFile, AWriterThatFailsLeavesTheOldFile) {
    TempDir dir;
    const std::string kept = dir.write("DATA.LA", "good");
    const auto refused = replace_file(kept, [](std::ostream& out) {
        out << "half";
        return false;
    });
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("DATA.LA"), std::string::npos) << refused.error();
    const auto broken = replace_file(dir.file("QUOR_WAV.PCX"), [](std::ostream& out) {
        out.setstate(std::ios::badbit);
        return true;  // the stream's state alone marks the failure
    });
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(read_whole(kept), "good");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"DATA.LA"});
    ASSERT_TRUE(replace_file(kept, [](std::ostream& out) { return static_cast<bool>(out << "better"); }));
    EXPECT_EQ(read_whole(kept), "better");
}

// Two saves of one file at once write into temporary files of their own; the last to commit wins whole.
TEST(ReplaceFile, TwoReplacementsOfOneFileDoNotMix) {
    TempDir dir;
    const std::string path = dir.write("board.board", "old\n");
    auto first = FileReplacement::begin(path);
    auto second = FileReplacement::begin(path);
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(names_in(dir.path()).size(), 3u);
    first->out() << "first, a longer text than the second one\n";
    second->out() << "second\n";
    ASSERT_TRUE(second->commit().has_value());
    EXPECT_EQ(read_whole(path), "second\n");
    ASSERT_TRUE(first->commit().has_value());
    EXPECT_EQ(read_whole(path), "first, a longer text than the second one\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"board.board"});
}

TEST(ReplaceFile, AReplacementNotCommittedLeavesTheTargetAlone) {
    TempDir dir;
    const std::string path = dir.write("downld.log", "the last run's log\n");
    {
        auto dropped = FileReplacement::begin(path);
        ASSERT_TRUE(dropped.has_value());
        dropped->out() << "half a log";
    }
    auto abandoned = FileReplacement::begin(path);
    ASSERT_TRUE(abandoned.has_value());
    abandoned->out() << "another half";
    abandoned->abandon();
    EXPECT_FALSE(abandoned->commit().has_value());
    EXPECT_EQ(read_whole(path), "the last run's log\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"downld.log"});
}

// Small and large pieces through the stream, past its buffer, arrive in order and whole.
TEST(ReplaceFile, StreamedContentsArriveWhole) {
    TempDir dir;
    const std::string path = dir.file("scan.tra");
    auto replacement = FileReplacement::begin(path);
    ASSERT_TRUE(replacement.has_value());
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "instruct " + std::to_string(i) + "\n";
        replacement->out() << line;
        expected += line;
        if (i % 1000 == 0) {
            const std::string block(70000 + static_cast<std::size_t>(i), static_cast<char>('a' + i % 26));
            replacement->out() << block;
            expected += block;
        }
    }
    replacement->out().put('\0');
    expected += '\0';
    ASSERT_TRUE(replacement->commit().has_value());
    EXPECT_TRUE(read_whole(path) == expected);
    // Once committed, nothing more reaches the file.
    replacement->out() << "late";
    EXPECT_TRUE(read_whole(path) == expected);
}

// The temporary name is built from the target's; a name near the 255-byte limit still fits.
TEST(ReplaceFile, ALongFileNameCanBeReplaced) {
    TempDir dir;
    const std::string path = dir.write(std::string(250, 'n') + ".jed", "old");
    const auto replaced = replace_file(path, "new");
    ASSERT_TRUE(replaced.has_value()) << replaced.error();
    EXPECT_EQ(read_whole(path), "new");
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

}  // namespace
}  // namespace torvex::files
