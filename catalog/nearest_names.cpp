// Nearest names by edit distance, letters compared in any case.
#include "catalog/nearest_names.h"

#include <algorithm>
#include <cctype>

#include "catalog/device_table.h"

namespace torvex {

namespace {

// Suggests corrections for a mistyped name. nearest_names scores each candidate against the word,
// drops those too far off, and keeps the ones tied for the smallest distance; did_you_mean turns
// that list into the tail of an error message. did_you_mean_model feeds it both model names and
// model numbers from the device table, trying the word with "zan" in front before the word as
// typed. The results are views into the caller's or the table's text, so that text must outlive
// them.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Levenshtein distance with an adjacent swap counted as one edit ("sacn" for "scan").
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] holds the distance between the first i letters of a and the first j letters of b;
    // row 0 and column 0 are the cost of pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // For "sacn" against "scan", at i = 3 and j = 3 the swapped pair costs d[1][1] + 1 =
            // 1, where two substitutions would cost 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

bool starts_with_ignoring_case(std::string_view name, std::string_view word) {
    return word.size() <= name.size() &&
           std::equal(word.begin(), word.end(), name.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<std::string_view> nearest_names(std::string_view word, std::span<const std::string_view> names,
                                            std::size_t at_most) {
    // Every name starts with an empty word, so without this return all of them would score 0.
    if (word.empty()) return {};
    // Words of up to 8 letters allow 2 edits; 12 letters allow 4.
    const std::size_t limit = std::max<std::size_t>(2, word.size() / 3);
    std::vector<std::pair<std::size_t, std::string_view>> near;
    for (const std::string_view name : names) {
        const std::size_t distance = starts_with_ignoring_case(name, word) ? 0 : edit_distance(word, name);
        if (distance <= limit) near.emplace_back(distance, name);
    }
    // The sort must be stable: names at equal distance stay in the order of `names`, which decides
    // who survives the at_most cut.
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string_view> result;
    for (const auto& [distance, name] : near) {
        if (result.size() == at_most || distance > near.front().first) break;
        if (std::find(result.begin(), result.end(), name) == result.end()) result.push_back(name);
    }
    return result;
}

std::string did_you_mean(std::string_view word, std::span<const std::string_view> names) {
    const auto near = nearest_names(word, names);
    if (near.empty()) return "";
    std::string text = "; did you mean ";
    for (std::size_t i = 0; i < near.size(); ++i) {
        // Three names read "'a', 'b' or 'c'".
        if (i > 0) text += i + 1 == near.size() ? " or " : ", ";
        text += "'" + std::string(near[i]) + "'";
    }
    return text + "?";
}

std::vector<std::string_view> nameable_models() {
    std::vector<std::string_view> names;
    for (const DeviceEntry& entry : device_table())
        if (find_row_by_model(entry.model_name)) names.push_back(entry.model_name);
    return names;
}

std::string did_you_mean_model(std::string_view word) {
    // A person names a model by its name or its number ("4210"): both are candidates.
    auto names = nameable_models();
    // The dereference holds because nameable_models lists only names that find_row_by_model
    // accepts. The loop walks a second list, so growing `names` does not disturb it.
    for (const std::string_view model : nameable_models())
        if (const auto number = model_number_of_code(device_row(*find_row_by_model(model)).device_code))
            names.push_back(*number);
    // Every model name starts with the maker's "zan": a name typed without it ("KMR4210") is near its model.
    const std::string with_maker = "zan" + std::string(word);
    // The length test comes first so that begin() + 3 stays inside the word.
    if (word.size() < 3 || !std::equal(word.begin(), word.begin() + 3, "zan",
                                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
        if (std::string near = did_you_mean(with_maker, names); !near.empty()) return near;
    return did_you_mean(word, names);
}

}  // namespace torvex
