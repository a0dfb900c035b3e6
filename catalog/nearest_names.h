// "Did you mean": the names nearest to a mistyped one, for commands and device models alike.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvex {

// The names of `names` nearest to `word` (letters in any case): the fewest single-character edits, at most
// a third of the word's length (at least 2) away, or names that start with the word (as near as can be);
// only those as near as the nearest, at most `at_most` of them, in the order of `names`.
std::vector<std::string_view> nearest_names(std::string_view word, std::span<const std::string_view> names,
                                            std::size_t at_most = 3);

// "; did you mean 'a' or 'b'?" for the nearest names, or "" when none is near.
std::string did_you_mean(std::string_view word, std::span<const std::string_view> names);

// Every model name a person can name (rows with a fuse map of their own), in table order.
std::vector<std::string_view> nameable_models();

// did_you_mean() over nameable_models() and their model numbers ("4210").
std::string did_you_mean_model(std::string_view word);

}  // namespace torvex
