// A program ended at once (end_program_now, as a second SIGINT does) while replacements are open: every
// temporary file is gone and every target keeps its old contents; a hard-linked file being rewritten in
// place right then is finished first, so it never stands half-written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/internal/system_calls.h"
#include "files/replace_file.h"
#include "files/temporary_files.h"
#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_whole;
using test::TempDir;

constexpr int kEndStatus = 77;

// Runs `work` in a child of its own; its exit status (or -1 when it did not exit).
int status_of_child(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);  // work that did not end the program
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EndProgramNow, RemovesTheTemporaryFilesOfEveryOpenReplacement) {
    TempDir dir;
    dir.write("old.txt", "old contents\n");
    fs::create_directory(dir.path() / "sub");
    const std::set<std::string> before = names_in(dir.path());
    const int status = status_of_child([&] {
        auto replaced = FileReplacement::begin(dir.path() / "old.txt");
        auto created = FileReplacement::begin(dir.path() / "new.txt");
        auto nested = FileReplacement::begin(dir.path() / "sub" / "deep.txt");
        auto finished = FileReplacement::begin(dir.path() / "done.txt");
        if (!replaced || !created || !nested || !finished) ::_exit(1);
        replaced->out() << "half of the new";
        created->out() << "half";
        finished->out() << "whole\n";
        if (!finished->commit()) ::_exit(2);
        // Relative names are removed too, after the working directory changed.
        if (::chdir("/") != 0) ::_exit(3);
        end_program_now(kEndStatus);
    });
    ASSERT_EQ(status, kEndStatus);
    std::set<std::string> expected = before;
    expected.insert("done.txt");
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
    EXPECT_EQ(read_whole(dir.path() / "old.txt"), "old contents\n");
    EXPECT_EQ(read_whole(dir.path() / "done.txt"), "whole\n");
}

// The end is asked for just as the in-place rewrite of a hard-linked file begins (reserving its room).
class EndWhileRewriting final : public SystemCalls {
public:
    int allocate(int fd, off_t offset, off_t length) override {
        end_program_now(kEndStatus);
        return SystemCalls::allocate(fd, offset, length);
    }
};

TEST(EndProgramNow, FinishesARewriteInPlaceBeforeEnding) {
    TempDir dir;
    const std::string contents(300000, 'n');
    dir.write("linked.txt", std::string(200000, 'o'));
    fs::create_hard_link(dir.path() / "linked.txt", dir.path() / "other-name.txt");
    const std::set<std::string> before = names_in(dir.path());
    const int status = status_of_child([&] {
        EndWhileRewriting calls;
        const SystemCallOverride use(calls);
        (void)replace_file(dir.path() / "linked.txt", contents);
        ::_exit(4);  // the end should have come as the rewrite finished
    });
    ASSERT_EQ(status, kEndStatus);
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(read_whole(dir.path() / "other-name.txt"), contents);
}

}  // namespace
}  // namespace torvex::files
