// Reading a named file whole: every byte as it is, past the first block, and the failures named.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "files/read_file.h"
#include "tests/support/temp_dir.h"

namespace torvex::files {
namespace {

using torvex::test::TempDir;

TEST(ReadFileBytes, EveryByteOfFilesOfAnySize) {
    TempDir dir;
    std::string all_values;
    for (int i = 0; i < 256; ++i) all_values += static_cast<char>(i);
    std::string large;  // more than one 64 KiB block, and not a multiple of it
    for (int i = 0; i < 70000; ++i) large += static_cast<char>((i * 7 + i / 256) & 0xFF);
    for (const std::string& contents : {std::string(), std::string("\x02\r\n*\r\n\x03"), all_values, large}) {
        const std::string path = dir.write("f.jed", contents);
        const auto bytes = read_file_bytes(path);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == contents) << contents.size() << " bytes";
    }
}

TEST(ReadFileBytes, AMissingFileAndADirectoryAreRefusedByName) {
    TempDir dir;
    for (const std::string& path : {dir.file("missing.jed"), dir.path().string()}) {
        const auto bytes = read_file_bytes(path);
        ASSERT_FALSE(bytes.has_value()) << path;
        EXPECT_NE(bytes.error().find(path), std::string::npos) << bytes.error();
    }
}

// A limit of 1000 bytes: a file of the limit is read, one byte more is refused naming file and limit; a text
// format stops at a NUL byte and says where; a FIFO whose writer never stops is read no further.
TEST(ReadFileBytes, ALimitIsHeldWhileReading) {
    struct Case {
        const char* name;
        std::string contents;
        bool text;
        const char* refused;  // what the error says, or nullptr when the file is read whole
    };
    const Case cases[] = {
        {"at the limit", std::string(1000, 'a'), false, nullptr},
        {"a byte past it", std::string(1001, 'a'), false, "a test file may hold at most 1000 bytes"},
        {"a NUL in a binary format", std::string("ab\0cd", 5), false, nullptr},
        {"a NUL in a text format", std::string("ab\0cd", 5), true, "a test file is text, but byte 2 is a NUL"},
        {"text past the limit", std::string(5000, 'a'), true, "a test file may hold at most 1000 bytes"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("f", c.contents);
        const auto bytes = read_file_bytes(path, {.bytes = 1000, .kind = "a test file", .text = c.text});
        if (c.refused == nullptr) {
            ASSERT_TRUE(bytes.has_value()) << bytes.error();
            EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == c.contents);
        } else {
            ASSERT_FALSE(bytes.has_value());
            EXPECT_EQ(bytes.error(), "cannot read " + path + ": " + c.refused);
        }
    }
    const std::string fifo = dir.file("endless");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto old_handler = std::signal(SIGPIPE, SIG_IGN);  // the writer finds the pipe broken instead
    std::thread writer([&] {
        std::FILE* out = std::fopen(fifo.c_str(), "w");
        const std::string block(4096, 'z');
        while (out != nullptr && std::fwrite(block.data(), 1, block.size(), out) == block.size()) {}
        if (out != nullptr) std::fclose(out);  // the reader has gone: the pipe is broken
    });
    const auto bytes = read_file_bytes(fifo, {.bytes = 100000, .kind = "a test file"});
    writer.join();
    std::signal(SIGPIPE, old_handler);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_NE(bytes.error().find("may hold at most 100000 bytes"), std::string::npos) << bytes.error();
}

// While the inputs are read once, a FIFO named twice gives its bytes to both reads; a regular file is read
// again (it may have changed); a read that waits for a writer ends when the stop test says so.
TEST(ReadFileBytes, AFifoIsReadOnceAndAWaitForItEndsAtAStop) {
    TempDir dir;
    const std::string fifo = dir.file("setup");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = dir.write("plain", "first");
    const ReadLimit limit{.bytes = 1000, .kind = "a test file"};
    {
        const InputsReadOnce once;
        std::thread writer([&] {
            std::FILE* out = std::fopen(fifo.c_str(), "w");
            if (out != nullptr) std::fputs("4210  PV  a.jed\r\n", out);
            if (out != nullptr) std::fclose(out);
        });
        const auto first = read_file_bytes(fifo, limit);
        writer.join();
        ASSERT_TRUE(first.has_value()) << first.error();
        const auto second = read_file_bytes(fifo, limit);  // no writer any more: only what was kept
        ASSERT_TRUE(second.has_value()) << second.error();
        EXPECT_EQ(std::string(second->begin(), second->end()), "4210  PV  a.jed\r\n");
        const auto smaller = read_file_bytes(fifo, {.bytes = 4, .kind = "a test file"});
        EXPECT_FALSE(smaller.has_value()) << "the kept bytes are held to each reader's own limit";
        ASSERT_TRUE(read_file_bytes(plain, limit).has_value());
        dir.write("plain", "second");
        const auto again = read_file_bytes(plain, limit);
        EXPECT_EQ(std::string(again->begin(), again->end()), "second");
    }
    static std::atomic<bool> stop{false};
    set_wait_stop([]() noexcept { return stop.load(); });
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const auto waited = read_file_bytes(fifo, limit);  // nobody ever writes
    stopper.join();
    set_wait_stop(nullptr);
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(waited.error(), "stopped while waiting for " + fifo);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

// The stream reader sees every byte; a file it cannot open, or contents it refuses, are failures by name.
TEST(ReadFile, HandsTheContentsToTheReaderAsAStream) {
    TempDir dir;
    const std::string path = dir.write("QUOR.CFG", std::string("x\0\x03 abc", 8));
    std::string got;
    ASSERT_TRUE(read_file(path, [&](std::istream& in) { return static_cast<bool>(std::getline(in, got, '\1')); }));
    EXPECT_EQ(got, std::string("x\0\x03 abc", 8));
    const auto refused = read_file(path, [](std::istream&) { return false; });
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find(path), std::string::npos) << refused.error();
    const auto missing = read_file(dir.file("none.LA"), [](std::istream&) { return true; });
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("none.LA"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace torvex::files
