// Small JEDEC texts for the fuse-file tests; the independent checker of written files is in tests/support.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/jedec_checker.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {

// The creation time the writer tests give: Tuesday 1 December 2026, 02:05:09.
inline std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 1;
    t.tm_wday = 2;
    t.tm_hour = 2;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string put(const std::string& name, const std::string& contents) const { return temp_.write(name, contents); }
    static std::string slurp(const std::string& file) { return read_whole(file); }
    TempDir temp_{"torvex-jedec"};
    const std::filesystem::path& dir_ = temp_.path();
};

}  // namespace torvex::test
