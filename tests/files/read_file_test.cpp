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

}  // namespace
}  // namespace torvex::files
