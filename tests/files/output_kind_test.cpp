// What a write does to each kind of file standing under the output's name: a regular file is replaced
// with its owner and mode, a link written through, a device or FIFO written directly, a read-only file
// refused, a hard link of the user's own rewritten in place. No special file or link is ever replaced and
// no temporary file stays behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/internal/system_calls.h"
#include "files/output_target.h"
#include "files/replace_file.h"
#include "tests/files/output_kinds.h"
#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

namespace fs = std::filesystem;
using torvex::test::names_in;
using torvex::test::output_cases;
using torvex::test::OutputCase;
using torvex::test::TempDir;

const std::string kNew = "the new contents\r\n";

TEST(OutputKinds, EachKindIsWrittenAsItsRuleSays) {
    for (const OutputCase& kind : output_cases()) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        auto made = kind.make(dir.path(), {});
        if (!made) {
            std::cout << "[ SKIPPED  ] " << kind.name << ": " << made.error() << "\n";
            continue;
        }
        std::set<std::string> expected_names = names_in(dir.path());
        if (kind.accepted) expected_names.insert(made->created.begin(), made->created.end());
        auto reader = std::async(
            std::launch::async, made->reader ? made->reader : [] { return std::string(); });
        const auto result = replace_file(made->path, kNew);
        while (made->release && reader.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            made->release();
        const std::string seen = reader.get();
        EXPECT_EQ(result.has_value(), kind.accepted) << (result ? std::string("written") : result.error());
        if (!result) {
            EXPECT_NE(result.error().find(made->path), std::string::npos) << result.error();
        }
        EXPECT_EQ(names_in(dir.path()), expected_names) << "a file was left behind or one went missing";
        EXPECT_TRUE(made->still_as_it_was()) << "the file or link under the name was replaced";
        if (const auto now = made->contents_now(seen)) {
            EXPECT_EQ(*now, kind.accepted ? kNew : made->old_contents);
        }
    }
}

// Root may write anything, so the refusal of a file the user may not write is seen through the seam.
class NoWriteAccess final : public SystemCalls {
public:
    int access(const char*, int how) override {
        if ((how & W_OK) == 0) return 0;
        errno = EACCES;
        return -1;
    }
};

TEST(OutputKinds, AFileTheUserMayNotWriteIsRefusedWithTheSystemsReason) {
    TempDir dir;
    const std::string path = dir.write("other.jed", "someone else's\r\n");
    NoWriteAccess calls;
    const SystemCallOverride installed(calls);
    const auto result = replace_file(path, kNew);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("Permission denied"), std::string::npos) << result.error();
    EXPECT_EQ(torvex::test::read_whole(path), "someone else's\r\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"other.jed"});
}

TEST(OutputKinds, DashIsTheStandardStreamOnlyWhereTheCallerSaysSo) {
    TempDir dir;
    const fs::path here = fs::current_path();
    fs::current_path(dir.path());
    testing::internal::CaptureStdout();
    const auto to_stdout = replace_file("-", kNew, Dash::standard_output);
    const std::string printed = testing::internal::GetCapturedStdout();
    const auto to_file = replace_file("-", kNew);
    fs::current_path(here);
    ASSERT_TRUE(to_stdout.has_value()) << to_stdout.error();
    ASSERT_TRUE(to_file.has_value()) << to_file.error();
    EXPECT_EQ(printed, kNew);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"-"});
}

// A link that leads back to itself, at once or through another, is refused as the kernel refuses it (ELOOP)
// rather than followed for ever. Each write is tried in a child process, so that a walk that does not end
// fails the test instead of holding it.
TEST(OutputKinds, ASymlinkLoopIsRefused) {
    TempDir dir;
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    ASSERT_EQ(::symlink("b", dir.file("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.file("b").c_str()), 0);
    const std::set<std::string> names = names_in(dir.path());
    for (const char* name : {"loop", "a"}) {
        SCOPED_TRACE(name);
        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto written = replace_file(dir.file(name), kNew);
            const std::string text = written ? "written" : written.error();
            const bool told = ::write(said[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::_exit(told ? 0 : 1);
        }
        ::close(said[1]);
        int status = 0;
        pid_t done = 0;
        const auto given = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < given)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool ended = done == child;
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        char text[512] = {};
        const ssize_t n = ::read(said[0], text, sizeof text - 1);
        ::close(said[0]);
        ASSERT_TRUE(ended) << "the write still followed the links after 20 s";
        const std::string reason(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        EXPECT_NE(reason.find("Too many levels of symbolic links"), std::string::npos) << reason;
        EXPECT_NE(reason.find(dir.file(name)), std::string::npos) << reason;
    }
    EXPECT_EQ(names_in(dir.path()), names);
    EXPECT_EQ(fs::read_symlink(dir.file("loop")), "loop");
}

}  // namespace
}  // namespace torvex::files
