// Loading lines: line ends as a DOS text read sees them, the 255-character cut, the progress steps,
// the line and memory limits, and read errors.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "readme/line_loader.h"

namespace readme {
namespace {

std::string numbered_lines(std::size_t count) {
  std::string text;
  for (std::size_t i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

LoadedText load(const std::string& bytes, const LoadHooks& hooks = {}, std::optional<std::size_t> memory = {}) {
  std::istringstream in(bytes);
  return load_lines(in, hooks, memory);
}

TEST(LineLoader, LineEndsAndCuts) {
  const std::string l255(255, 'a'), l256(256, 'b'), l300 = std::string(255, 'c') + std::string(45, 'd');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"one line feed", "\n", {""}},
      {"crlf lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"lf lines, last without end", "one\ntwo", {"one", "two"}},
      {"blank lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"lone cr stays in the line", "a\rb\r\n", {"a\rb"}},
      {"cr at the file's end stays", "a\r", {"a\r"}},
      {"ctrl-z ends the file", "one\r\ntwo\x1a" "three\r\n", {"one", "two"}},
      {"ctrl-z at a line start", "one\r\n\x1a" "rest\r\n", {"one"}},
      {"nul kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"255 characters fit", l255 + "\r\nnext\r\n", {l255, "next"}},
      {"256th character cut, cr not taken for it", l255 + "\r\n", {l255}},
      {"256 characters cut", l256 + "\r\nnext\n", {std::string(255, 'b'), "next"}},
      {"300 characters cut, rest skipped", l300 + "\nnext", {std::string(255, 'c'), "next"}},
      {"high bytes kept", "\xb3\xc4\xdb\n", {"\xb3\xc4\xdb"}},
  };
  for (const Case& c : cases) {
    LoadedText text = load(c.bytes);
    EXPECT_EQ(text.lines, c.lines) << c.what;
    EXPECT_FALSE(text.read_error) << c.what;
    EXPECT_FALSE(text.stopped_for_memory) << c.what;
  }
}

TEST(LineLoader, VeryLongLineAcrossBuffersIsCut) {
  std::string bytes = std::string(300000, 'x') + "\r\nafter\r\n";
  LoadedText text = load(bytes);
  ASSERT_EQ(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[0], std::string(255, 'x'));
  EXPECT_EQ(text.lines[1], "after");
}

TEST(LineLoader, ProgressBeforeEveryFiftyFirstLine) {
  struct Case {
    std::size_t lines;
    std::vector<std::size_t> progress;
  };
  const Case cases[] = {
      {0, {}}, {49, {}}, {50, {51}}, {51, {51}}, {52, {51}}, {101, {51, 102}}, {102, {51, 102}}, {153, {51, 102, 153}},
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
  EXPECT_EQ(text.lines.front(), "line 1");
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
  for (const std::string& line : text.lines) used += line.size() + 1;
  EXPECT_LT(1400 - used, kLowMemoryBytes);
  EXPECT_GE(1400 - (used - text.lines.back().size() - 1), kLowMemoryBytes);
  EXPECT_EQ(text.lines.front(), "line 1");

  LoadedText none = load(numbered_lines(5), hooks, 999);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(calls, 2);

  LoadedText plenty = load(numbered_lines(500), hooks, 1 << 20);
  EXPECT_FALSE(plenty.stopped_for_memory);
  EXPECT_EQ(plenty.lines.size(), 500u);
}

// A stream that hands out its bytes and then fails as a disk read does.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("disk read failed"); }

 private:
  std::string bytes_;
};

TEST(LineLoader, ReadErrorKeepsTheLinesReadBeforeIt) {
  FailingBuffer buffer("one\r\ntwo\r\nthr");
  std::istream in(&buffer);
  LoadedText text = load_lines(in);
  ASSERT_TRUE(text.read_error);
  EXPECT_EQ(text.lines, (std::vector<std::string>{"one", "two", "thr"}));
}

}  // namespace
}  // namespace readme
