// What a cable said of a peer that lied to it: the words a case expects in its problem, or no problem at all
// when the engine's own compares are what must catch the lie.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace torvex::test {

inline void expect_cable_problem(const std::string& problem, const char* expected) {
    if (*expected != '\0')
        EXPECT_NE(problem.find(expected), std::string::npos) << problem;
    else
        EXPECT_EQ(problem, "");
}

}  // namespace torvex::test
