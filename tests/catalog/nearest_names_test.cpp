// Nearest names for mistyped commands and model names.
#include "catalog/nearest_names.h"

#include <gtest/gtest.h>

#include <array>

namespace torvex {
namespace {

TEST(NearestNames, FindsTheNearestOnes) {
    const std::array<std::string_view, 6> names{"scan", "scan-board", "check", "run", "ports", "stream"};
    struct Case {
        std::string_view word;
        std::vector<std::string_view> nearest;
    };
    const Case cases[] = {
        {"sacn", {"scan"}},                // two letters swapped: one edit
        {"SCAN", {"scan", "scan-board"}},  // letters in any case; a name it starts
        {"chekc", {"check"}},
        {"rn", {"run"}},
        {"scna", {"scan"}},  // "sdn" is two edits away, "scan" one: only the nearest
        {"frobnicate", {}},
        {"", {}},
        {"stram", {"stream"}},
    };
    for (const Case& c : cases) EXPECT_EQ(nearest_names(c.word, names), c.nearest) << c.word;
    EXPECT_EQ(nearest_names("s", names, 2).size(), 2u);
}

TEST(NearestNames, DidYouMeanSaysTheNamesOrNothing) {
    const std::array<std::string_view, 3> names{"abcd", "abce", "abcf"};
    EXPECT_EQ(did_you_mean("abcx", names), "; did you mean 'abcd', 'abce' or 'abcf'?");
    EXPECT_EQ(did_you_mean("zzzzzz", names), "");
    EXPECT_EQ(did_you_mean_model("zanKMR421"), "; did you mean 'zanKMR4210' or 'zanKMR4210x'?");
    EXPECT_EQ(did_you_mean_model("zanWXS7"), "; did you mean 'zanWXS07'?");
    // Rows nobody names (the unknown device, the placeholders) are never offered.
    for (const std::string_view model : nameable_models()) EXPECT_NE(model, "zanKMR????");
}

}  // namespace
}  // namespace torvex
