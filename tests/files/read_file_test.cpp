// Reading a named file whole: every byte as it is, past the first block, and the failures named.
#include <gtest/gtest.h>

#include <string>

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
