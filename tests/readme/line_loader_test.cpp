// Loading lines: line ends as a DOS text read sees them, the 255-character cut, the progress steps,
// the line and memory limits, and read errors.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "readme/line_loader.h"
#include "test_support.h"

namespace torvex::readme {
namespace {

using testing::FailingBuffer;
using testing::numbered_lines;

// Runs byte strings through load_lines and compares the resulting table with the expected lines.
// Most tests go through load(), which wraps the bytes in a stream, and use strings() to copy the
// table into a vector that can be compared in one step. Hooks record progress and low-memory
// calls, and an optional memory budget makes loading stop early. The inputs are sized so that
// cuts, line ends and limits fall exactly on a boundary.
std::vector<std::string> strings(const LineTable& table) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < table.size(); ++i) lines.emplace_back(table[i]);
    return lines;
}

// The stream is gone when this returns, so the tests rely on LoadedText holding its lines without
// it.
LoadedText load(const std::string& bytes, const LoadHooks& hooks = {}, std::optional<std::size_t> memory = {}) {
    std::istringstream in(bytes);
    return load_lines(in, hooks, memory);
}

TEST(LineLoader, LineEndsAndCuts) {
    // The 300-character line changes from c to d after 255 characters, so the kept text shows
    // where the cut fell.
    const std::string l255(255, 'a'), l256(256, 'b'), l300 = std::string(255, 'c') + std::string(45, 'd');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // An empty file has no lines, but a lone line feed makes one empty line. Ctrl-Z right after a
    // line end adds no empty line, while text in front of it still counts as a line. The NUL row
    // gives its lengths explicitly, because a string built from a plain literal would end at the
    // NUL.
    const Case cases[] = {
        {"empty file", "", {}},
        {"one line feed", "\n", {""}},
        {"crlf lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"lf lines, last without end", "one\ntwo", {"one", "two"}},
        {"blank lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"lone cr stays in the line", "a\rb\r\n", {"a\rb"}},
        {"cr at the file's end stays", "a\r", {"a\r"}},
        {"ctrl-z ends the file",
         "one\r\ntwo\x1a"
         "three\r\n",
         {"one", "two"}},
        {"ctrl-z at a line start",
         "one\r\n\x1a"
         "rest\r\n",
         {"one"}},
        {"nul kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"255 characters fit", l255 + "\r\nnext\r\n", {l255, "next"}},
        {"256th character cut, cr not taken for it", l255 + "\r\n", {l255}},
        {"256 characters cut", l256 + "\r\nnext\n", {std::string(255, 'b'), "next"}},
        {"300 characters cut, rest skipped", l300 + "\nnext", {std::string(255, 'c'), "next"}},
        {"high bytes kept", "\xb3\xc4\xdb\n", {"\xb3\xc4\xdb"}},
    };
    for (const Case& c : cases) {
        LoadedText text = load(c.bytes);
        EXPECT_EQ(strings(text.lines), c.lines) << c.what;
        EXPECT_FALSE(text.read_error) << c.what;
        EXPECT_FALSE(text.stopped_for_memory) << c.what;
    }
}

TEST(LineLoader, VeryLongLineAcrossBuffersIsCut) {
    // The line runs over more than four blocks of 65536 bytes. Skipping its tail has to carry on
    // from block to block, or the rest would turn up as extra lines.
    std::string bytes = std::string(300000, 'x') + "\r\nafter\r\n";
    LoadedText text = load(bytes);
    ASSERT_EQ(text.lines.size(), 2u);
    EXPECT_EQ(text.lines[0], std::string(255, 'x'));
    EXPECT_EQ(text.lines[1], "after");
}

TEST(LineLoader, LineEndSplitAcrossReadBlocks) {
    // 655 lines of 100 bytes, then a line whose CR is the 65536th byte and whose LF the 65537th.
    std::string filler;
    for (int i = 0; i < 655; ++i) filler += std::string(99, 'f') + "\n";
    // 655 lines of 100 bytes make 65500, and 35 more put the CR at index 65535, the last of the
    // block. Whether it belongs to a line end is only known from the first byte of the next block.
    const std::string bytes = filler + std::string(35, 'x') + "\r\nnext\n";
    ASSERT_EQ(bytes[65535], '\r');
    LoadedText text = load(bytes);
    ASSERT_EQ(text.lines.size(), 657u);
    EXPECT_EQ(text.lines[655], std::string(35, 'x'));
    EXPECT_EQ(text.lines[656], "next");

    // A line of 255 characters whose CR is the block's last byte, and one of 256 whose last
    // character is: both are cut to 255, neither keeps the CR.
    const std::string prefix = filler.substr(0, 65200) + std::string(79, 'v') + "\n";  // 65280 bytes
    for (std::size_t length : {255u, 256u}) {
        LoadedText cut = load(prefix + std::string(length, 'y') + "\r\nz\n");
        ASSERT_EQ(cut.lines.size(), 655u) << length;
        EXPECT_EQ(cut.lines[653], std::string(255, 'y')) << length;
        EXPECT_EQ(cut.lines[654], "z") << length;
    }
}

TEST(LineLoader, ProgressBeforeEveryFiftyFirstLine) {
    struct Case {
        std::size_t lines;
        std::vector<std::size_t> progress;
    };
    // The hook gets the number of the line about to be read, at multiples of 51. It runs before
    // the loader knows whether that line exists, so 50 lines already report 51 and 101 lines
    // report 102.
    const Case cases[] = {
        {0, {}},    {49, {}},         {50, {51}},       {51, {51}},
        {52, {51}}, {101, {51, 102}}, {102, {51, 102}}, {153, {51, 102, 153}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> seen;
        LoadHooks hooks;
        hooks.progress = [&](std::size_t k) { seen.push_back(k); };
        LoadedText text = load(numbered_lines(c.lines), hooks);
        EXPECT_EQ(seen, c.progress) << c.lines << " lines";
        EXPECT_EQ(text.lines.size(), c.lines);
    }
}

TEST(LineLoader, StopsAfterFifteenThousandLines) {
    LoadedText text = load(numbered_lines(15010));
    ASSERT_EQ(text.lines.size(), kMaxLines);
    EXPECT_EQ(text.lines[0], "line 1");
    EXPECT_EQ(text.lines.back(), "line 15000");
}

TEST(LineLoader, LowMemoryStopsWithTheLinesSoFar) {
    // Lines "line N" of 6 or 7 characters take 7 or 8 bytes; loading stops once less than 1000 are free.
    int calls = 0;
    LoadHooks hooks;
    hooks.low_memory = [&] { ++calls; };
    LoadedText text = load(numbered_lines(500), hooks, 1400);
    EXPECT_TRUE(text.stopped_for_memory);
    EXPECT_EQ(calls, 1);
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) used += text.lines[i].size() + 1;
    EXPECT_LT(1400 - used, kLowMemoryBytes);
    // Without the last line there must still have been enough memory; together with the check
    // above, this pins the stop to the exact line.
    EXPECT_GE(1400 - (used - text.lines.back().size() - 1), kLowMemoryBytes);
    EXPECT_EQ(text.lines[0], "line 1");

    // With 999 bytes the limit is already passed before the first line, so nothing is loaded. The
    // hook is the same as before, which takes the count to 2.
    LoadedText none = load(numbered_lines(5), hooks, 999);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(calls, 2);

    LoadedText plenty = load(numbered_lines(500), hooks, 1 << 20);
    EXPECT_FALSE(plenty.stopped_for_memory);
    EXPECT_EQ(plenty.lines.size(), 500u);
}

TEST(LineLoader, ReadErrorKeepsTheLinesReadBeforeIt) {
    FailingBuffer buffer("one\r\ntwo\r\nthr");
    std::istream in(&buffer);
    LoadedText text = load_lines(in);
    ASSERT_TRUE(text.read_error);
    // The unfinished "thr" is kept as a line of its own, although the error came before its line
    // end.
    EXPECT_EQ(strings(text.lines), (std::vector<std::string>{"one", "two", "thr"}));
}

}  // namespace
}  // namespace torvex::readme
