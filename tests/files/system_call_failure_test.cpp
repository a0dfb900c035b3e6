// The file layer when a system call fails under it: every failure is told with the file's name and the
// system's reason, the old file stays whole and no temporary file is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "files/read_file.h"
#include "files/replace_file.h"
#include "tests/files/failing_system_calls.h"
#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

namespace fs = std::filesystem;
using torvex::test::FailingCall;
using torvex::test::FailingCallsInstalled;
using torvex::test::names_in;
using torvex::test::read_whole;
using torvex::test::TempDir;

// More than the stream's 64 KiB buffer: given whole it goes straight to the file, in pieces through the buffer.
const std::string kNewContents = std::string(100000, 'n') + "\n";

bool write_in_pieces(std::ostream& out) {
    for (std::size_t at = 0; at < kNewContents.size(); at += 1000) out << kNewContents.substr(at, 1000);
    return static_cast<bool>(out);
}

class ReplaceFailure : public ::testing::TestWithParam<FailingCall> {};

TEST_P(ReplaceFailure, IsToldAndLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.write("old.dld", "the old setup\r\n");
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "written through the stream" : "given whole");
        std::expected<void, std::string> replaced;
        {
            const FailingCallsInstalled failing(GetParam());
            replaced = streamed ? replace_file(path, write_in_pieces) : replace_file(path, kNewContents);
            EXPECT_GT(failing.failures(), 0);
        }
        ASSERT_FALSE(replaced.has_value());
        EXPECT_NE(replaced.error().find(path), std::string::npos) << replaced.error();
        EXPECT_NE(replaced.error().find(torvex::test::reason_of(GetParam())), std::string::npos) << replaced.error();
        EXPECT_EQ(read_whole(path), "the old setup\r\n");
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old.dld"});
    }
    // The real calls are back once the failing ones are out of scope.
    ASSERT_TRUE(replace_file(path, kNewContents).has_value());
    EXPECT_TRUE(read_whole(path) == kNewContents);
}

INSTANTIATE_TEST_SUITE_P(EachCall, ReplaceFailure,
                         ::testing::Values(FailingCall::make_temporary, FailingCall::short_write, FailingCall::fsync,
                                           FailingCall::close, FailingCall::rename),
                         torvex::test::failing_call_name);

// A hard-linked file is rewritten in place (one inode under both names): a failure on the way, the flush
// and the close of the file itself included, is told with the file's name and the system's reason, leaves
// no temporary file, and the file holds its old contents or the whole new ones, never a part.
struct InPlaceFailure {
    const char* name;
    FailingCall call;
    int passed;  // calls of that kind that succeed before it fails
};

const InPlaceFailure kInPlaceFailures[] = {
    {"temporary_file_not_made", FailingCall::make_temporary, 0},
    {"disk_full", FailingCall::short_write, 0},
    {"temporary_file_not_flushed", FailingCall::fsync, 0},
    {"file_not_opened", FailingCall::open, 0},
    {"file_not_flushed", FailingCall::fsync, 1},
    {"file_not_closed", FailingCall::close, 0},
};

class InPlaceRewriteFailure : public ::testing::TestWithParam<InPlaceFailure> {};

TEST_P(InPlaceRewriteFailure, IsToldAndKeepsBothNamesOnOneWholeFile) {
    TempDir dir;
    const std::string path = dir.write("old.dld", "the old setup\r\n");
    const fs::path other = dir.path() / "other.dld";
    fs::create_hard_link(path, other);
    std::expected<void, std::string> replaced;
    {
        const FailingCallsInstalled failing(GetParam().call, GetParam().passed);
        replaced = replace_file(path, kNewContents);
        EXPECT_GT(failing.failures(), 0);
    }
    ASSERT_FALSE(replaced.has_value()) << "a failed rewrite passed for done";
    EXPECT_NE(replaced.error().find(path), std::string::npos) << replaced.error();
    EXPECT_NE(replaced.error().find(torvex::test::reason_of(GetParam().call)), std::string::npos) << replaced.error();
    const std::string now = read_whole(other);
    EXPECT_TRUE(now == "the old setup\r\n" || now == kNewContents) << now.size() << " bytes";
    EXPECT_TRUE(fs::equivalent(path, other));
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"old.dld", "other.dld"}));
}

INSTANTIATE_TEST_SUITE_P(EachCall, InPlaceRewriteFailure, ::testing::ValuesIn(kInPlaceFailures),
                         [](const ::testing::TestParamInfo<InPlaceFailure>& info) { return info.param.name; });

// Writes that each take only a few bytes are carried on until all of them are written.
class ShortWrites final : public SystemCalls {
public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
        ++writes;
        return SystemCalls::write(fd, data, std::min<std::size_t>(size, 4093));
    }
    int writes = 0;
};

TEST(ReplaceFile, ShortWritesThatSucceedGiveTheWholeFile) {
    TempDir dir;
    const std::string path = dir.write("scan.tra", "old");
    ShortWrites calls;
    {
        const SystemCallOverride installed(calls);
        ASSERT_TRUE(replace_file(path, kNewContents).has_value());
    }
    EXPECT_GT(calls.writes, 24);
    EXPECT_TRUE(read_whole(path) == kNewContents);
}

TEST(ReadFileBytes, AFailedOpenOrReadIsToldWithTheReason) {
    TempDir dir;
    const std::string path = dir.write("a.jed", "\x02*\x03");
    for (const FailingCall call : {FailingCall::open, FailingCall::read}) {
        const FailingCallsInstalled failing(call);
        const auto bytes = read_file_bytes(path);
        ASSERT_FALSE(bytes.has_value());
        EXPECT_NE(bytes.error().find(path), std::string::npos) << bytes.error();
        EXPECT_NE(bytes.error().find(torvex::test::reason_of(call)), std::string::npos) << bytes.error();
    }
}

}  // namespace
}  // namespace torvex::files
