// Signal names made into distinct labels of the 8-character cell, and times written and read with units.
#include <algorithm>
#include <charconv>
#include <set>

#include "quor/model/vcd.h"

namespace torvex::quor {
namespace {

// The part of a name that tells it from its neighbours: a bit index "[3]", else trailing digits.
std::size_t tail_length(std::string_view name) {
    std::size_t n = 0;
    if (name.ends_with(']')) {
        // In "count[3]" the bracket is at 5 of 8 characters, so the tail is 3 long; a closing
        // bracket without an opening one leaves it at 0.
        const auto open = name.rfind('[');
        if (open != std::string_view::npos) n = name.size() - open;
    } else {
        while (n < name.size() && name[name.size() - 1 - n] >= '0' && name[name.size() - 1 - n] <= '9') ++n;
    }
    // Leaves room for at least one character from the start of the name, however long the index or
    // number is.
    return std::min<std::size_t>(n, kLabelEntryMax - 1);
}

// Ordered from coarse to fine: the searches below return their first match and so depend on this
// order.
constexpr struct {
    const char* name;
    std::int64_t fs;
} kUnits[] = {{"s", 1'000'000'000'000'000},
              {"ms", 1'000'000'000'000},
              {"us", 1'000'000'000},
              {"ns", 1'000'000},
              {"ps", 1'000},
              {"fs", 1}};

}  // namespace

std::vector<std::string> short_labels(const std::vector<std::string>& names) {
    std::vector<std::string> labels;
    std::set<std::string> taken;
    for (const std::string& name : names) {
        std::string label = name;
        if (label.size() > static_cast<std::size_t>(kLabelEntryMax)) {
            const std::size_t tail = tail_length(name);
            // "Channel_10" has a tail of 2, so its first 6 characters and "10" make "Channe10".
            label = name.substr(0, kLabelEntryMax - tail) + name.substr(name.size() - tail);
        }
        // Still taken (two long names alike in start and end): the end numbers them.
        for (int k = 2; taken.contains(label); ++k) {
            const std::string number = "~" + std::to_string(k);
            // The number replaces the end only where there is no room: a second "clk" becomes
            // "clk~2", a second "Channe10" becomes "Channe~2". Labels are given in order, so the
            // first user of a name keeps it.
            label = label.substr(0, std::min(label.size(), kLabelEntryMax - number.size())) + number;
        }
        taken.insert(label);
        labels.push_back(label);
    }
    return labels;
}

std::optional<VcdTime> parse_vcd_time(std::string_view text) {
    VcdTime time;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), time.value);
    // from_chars accepts a minus sign, so negative values are refused here; values too large for
    // 64 bits arrive as an error code.
    if (r.ec != std::errc{} || time.value < 0 || r.ptr == text.data()) return std::nullopt;
    std::string_view unit(r.ptr, text.data() + text.size());
    while (unit.starts_with(' ')) unit.remove_prefix(1);
    // Digits alone leave unit_fs at 0, which marks the file's own unit.
    if (unit.empty()) return time;
    for (const auto& u : kUnits) {
        if (unit != u.name) continue;
        // Dividing the limit avoids overflow in the test itself and keeps value times unit within
        // 2^62 femtoseconds: 4611 s passes, 4612 s does not.
        if (time.value > (std::int64_t{1} << 62) / u.fs) return std::nullopt;
        time.unit_fs = u.fs;
        return time;
    }
    return std::nullopt;
}

// Tries 100, 10 and 1 of each unit from seconds down, so the first divisor found is the coarsest:
// 200 ns gives "100 ns", 25 ns gives "1 ns". Zero and negative times give "1 fs".
VcdTimescale coarsest_timescale(std::int64_t fs) {
    for (const auto& u : kUnits)
        for (const std::int64_t m : {100, 10, 1})
            if (fs > 0 && fs % (u.fs * m) == 0) return {std::to_string(m) + " " + u.name, u.fs * m};
    return {"1 fs", 1};
}

std::string vcd_time_text(std::int64_t fs) {
    // Zero is a multiple of every unit and would otherwise come out as "0 s".
    if (fs == 0) return "0";
    for (const auto& u : kUnits)
        if (fs != 0 && fs % u.fs == 0) return std::to_string(fs / u.fs) + " " + u.name;
    return std::to_string(fs) + " fs";
}

}  // namespace torvex::quor
