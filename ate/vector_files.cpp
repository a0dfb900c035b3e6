// Tester keys and the names of the vector files.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "ate/generator.h"

namespace torvex::ate {

namespace {
struct TesterName {
    Tester tester;
    std::string_view key;
    std::string_view extension;
};
// hp3070 and hp3065 share .pcf, and tera1800 and teral200 share .asc, so one base gives both
// testers of a pair the same file names.
constexpr std::array<TesterName, 6> kTesters{{
    {Tester::hp3070, "hp3070", ".pcf"},
    {Tester::hp3065, "hp3065", ".pcf"},
    {Tester::genrad, "genrad", ".gr"},
    {Tester::tera1800, "tera1800", ".asc"},
    {Tester::teral200, "teral200", ".asc"},
    {Tester::zanpattern, "tst", ".tst"},
}};
constexpr std::size_t kStemLength = 6;

// Precondition: `tester` has a row in kTesters, because the search result is dereferenced as it
// comes.
const TesterName& name_of(Tester tester) {
    return *std::find_if(kTesters.begin(), kTesters.end(), [&](const TesterName& t) { return t.tester == tester; });
}

// Directory (up to and including the last "/") and the last component, cut at its first "." (a leading
// "." is part of the name).
std::pair<std::string, std::string> split_base(std::string_view base) {
    const std::size_t slash = base.rfind('/');
    const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view name = base.substr(name_at);
    const std::size_t dot = name.find('.', 1);
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return {std::string(base.substr(0, name_at)), std::string(name)};
}

// The source's extension: after the last "." of its last component.
std::pair<std::string, std::string> split_source(std::string_view source) {
    const std::size_t slash = source.rfind('/');
    const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view name = source.substr(name_at);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "top.v2.jed" becomes "top.v2", where split_base would give
    // "top". A name whose only dot leads, such as ".jed", stays whole.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return {std::string(source.substr(0, name_at)), std::string(name)};
}
}  // namespace

std::optional<Tester> tester_from_key(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // A second spelling for the tester whose table key is "tst"; tester_key gives back "tst" for
    // it.
    if (lower == "zanpattern") return Tester::zanpattern;
    for (const TesterName& t : kTesters)
        if (t.key == lower) return t.tester;
    return std::nullopt;
}

std::string_view tester_key(Tester tester) {
    return name_of(tester).key;
}

std::string_view tester_extension(Tester tester) {
    return name_of(tester).extension;
}

VectorFileSet vector_file_set(std::string_view base, Tester tester) {
    auto [directory, name] = split_base(base);
    // Copied before the return moves `name` away. "CONTROLLER" gives "CONTRO", so bases in one
    // directory that agree in their first six characters produce the same files.
    std::string stem = name.substr(0, std::min(name.size(), kStemLength));
    return {std::move(directory), std::move(name), std::move(stem), std::string(tester_extension(tester))};
}

OutputNaming vector_file_naming(std::string_view base, Tester tester) {
    // The lambda owns its set, so it can outlive the characters behind `base`.
    return [set = vector_file_set(base, tester)](int number) {
        // "out/BOARD1.brd" with hp3070 and number 0 gives "out/BOARD10.pcf": the number follows
        // the stem without separator or padding.
        return set.directory + set.stem + std::to_string(number) + set.extension;
    };
}

// A source that already ends in .isp yields its own path.
std::string source_path(std::string_view source) {
    auto [directory, name] = split_source(source);
    return directory + name + ".isp";
}

}  // namespace torvex::ate
