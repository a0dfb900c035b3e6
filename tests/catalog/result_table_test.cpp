// The result-code table: every code named in catalog/result.h has one entry with a when-to-use line and a
// text, and nothing else has one. The names are read from the header itself, so a code added there without
// its entry fails here.
#include "catalog/result.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace torvex {
namespace {

std::map<std::string, int> named_codes() {
    std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/catalog/result.h");
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const std::regex line(R"(inline constexpr EngineResult (k\w+) = (-?\d+);)");
    std::map<std::string, int> out;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), line); it != std::sregex_iterator(); ++it)
        out[(*it)[1].str()] = std::stoi((*it)[2].str());
    return out;
}

TEST(ResultTable, EveryNamedCodeSaysWhenItIsUsedAndHasItsText) {
    const std::map<std::string, int> names = named_codes();
    ASSERT_FALSE(names.empty()) << "catalog/result.h not read";
    EXPECT_EQ(names.size(), kResultCodes.size()) << "one entry per named code";
    for (const auto& [name, value] : names) {
        const ResultCode* entry = find_result_code(static_cast<EngineResult>(value));
        ASSERT_NE(entry, nullptr) << name << " has no entry";
        EXPECT_GT(std::string_view(entry->when).size(), 10u) << name;
        EXPECT_FALSE(std::string_view(entry->text).empty()) << name;
        EXPECT_EQ(entry->row_text == nullptr, entry->row_fill == ResultFill::none) << name;
    }
}

TEST(ResultTable, CodesWithoutANameHaveNoEntry) {
    for (EngineResult code : {-1, -2, -3, -28, -29, -35, -100, 1, 5})
        EXPECT_EQ(find_result_code(code), nullptr) << code;
}

}  // namespace
}  // namespace torvex
