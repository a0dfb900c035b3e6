// A lock held across a save: the replacement takes the lock to the file that replaces the locked one, so
// the path is never free to another program while this one goes on working on it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "files/file_lock.h"
#include "files/replace_file.h"
#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

namespace fs = std::filesystem;
using test::read_whole;
using test::TempDir;

// Saves a file through FileReplacement while a FileLock on it is held, and after each commit asks
// whether someone else could lock the path. The question is a second acquire that does not wait;
// if it succeeds, its lock is dropped at once, so asking changes nothing. It runs in the same
// process, so it relies on two separate acquisitions conflicting even there.
bool free_to_another(const fs::path& path) {
    return FileLock::acquire(path, FileLock::Wait::not_at_all, {}).has_value();
}

TEST(FileLockAcrossASave, TheSavedFileIsLockedByTheOneThatSavedIt) {
    struct Case {
        const char* kind;
        std::function<fs::path(const TempDir&)> make;  // the path locked and saved
    };
    const Case cases[] = {
        {"regular file", [](const TempDir& d) { return fs::path(d.write("b.board", "old\n")); }},
        {"symbolic link to a file",
         [](const TempDir& d) {
             d.write("real.board", "old\n");
             // The target is relative, so it resolves in the link's own directory and not in the
             // working directory.
             fs::create_symlink("real.board", d.path() / "b.board");
             return d.path() / "b.board";
         }},
        {"hard-linked file",
         [](const TempDir& d) {
             d.write("b.board", "old\n");
             fs::create_hard_link(d.path() / "b.board", d.path() / "other.board");
             return d.path() / "b.board";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        const fs::path path = c.make(dir);
        auto acquired = FileLock::acquire(path, FileLock::Wait::not_at_all, {});
        ASSERT_TRUE(acquired.has_value()) << acquired.error();
        // Held in an optional so that reset() can release the lock before the scope ends.
        std::optional<FileLock> lock(std::move(*acquired));
        // The second save starts from a lock that the first commit has already carried over, so a
        // handover that works just once fails here.
        for (const char* contents : {"first save\n", "second save\n"}) {
            auto replacement = FileReplacement::begin(path);
            ASSERT_TRUE(replacement.has_value()) << replacement.error();
            replacement->out() << contents;
            ASSERT_TRUE(replacement->commit(*lock).has_value());
            EXPECT_EQ(read_whole(path), contents);
            EXPECT_FALSE(free_to_another(path)) << "after the " << contents;
        }
        lock.reset();
        // Shows that the refusals above came from the held lock and not from a path that could not
        // be locked at all.
        EXPECT_TRUE(free_to_another(path));
    }
}

TEST(FileLockAcrossASave, AFailedSaveKeepsTheOldFileLocked) {
    TempDir dir;
    const fs::path path = dir.write("b.board", "old\n");
    auto lock = FileLock::acquire(path, FileLock::Wait::not_at_all, {});
    ASSERT_TRUE(lock.has_value()) << lock.error();
    auto replacement = FileReplacement::begin(path);
    ASSERT_TRUE(replacement.has_value()) << replacement.error();
    replacement->out() << "new\n";
    // The text above went into the stream normally; setting badbit makes commit see a failed
    // stream without needing a real disk error.
    replacement->out().setstate(std::ios::badbit);  // as a write the disk refused
    EXPECT_FALSE(replacement->commit(*lock).has_value());
    EXPECT_EQ(read_whole(path), "old\n");
    // The failed commit must leave the caller's lock on the old file, which still stands under the
    // path.
    EXPECT_FALSE(free_to_another(path));
}

// A program that waited while the holder saved (a new file renamed over the one it waited on) locks the file
// now at the path. The old file's lock guards nothing: a third program opening the path afterwards would
// lock the new file and work beside it.
TEST(FileLockAcrossASave, AWaiterLocksTheFileThatReplacedTheOneItWaitedOn) {
    TempDir dir;
    const fs::path path = dir.write("b.board", "old\n");
    auto first = FileLock::acquire(path, FileLock::Wait::not_at_all, {});
    ASSERT_TRUE(first.has_value()) << first.error();
    std::optional<FileLock> holder(std::move(*first));
    std::atomic<bool> waiting = false, locked = false;
    std::optional<FileLock> second;
    std::thread waiter([&] {
        auto got = FileLock::acquire(path, FileLock::Wait::until_free, [&](const std::string&) { waiting = true; });
        if (got) second.emplace(std::move(*got));
        locked = true;
    });
    for (int i = 0; i < 1000 && !waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(waiting) << "the second program did not wait";
    auto replacement = FileReplacement::begin(path);
    ASSERT_TRUE(replacement.has_value()) << replacement.error();
    replacement->out() << "saved by the first\n";
    ASSERT_TRUE(replacement->commit(*holder).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(locked) << "the second took the board while the first still held it";
    holder.reset();
    waiter.join();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(read_whole(path), "saved by the first\n");
    EXPECT_FALSE(free_to_another(path)) << "a third program took the board beside the second";
}

}  // namespace
}  // namespace torvex::files
