// Reads a Value Change Dump of one-bit signals into the sample memory.
#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>

#include "quor/model/settings_text.h"
#include "quor/model/vcd.h"

namespace torvex::quor {
namespace {

class Tokens {
public:
    explicit Tokens(std::istream& in) : in_(in) {}
    bool next(std::string& token) { return static_cast<bool>(in_ >> token); }
    // Collects the tokens up to "$end"; false when the file ends first.
    bool until_end(std::vector<std::string>& words) {
        words.clear();
        std::string t;
        while (next(t)) {
            if (t == "$end") return true;
            words.push_back(t);
        }
        return false;
    }

private:
    std::istream& in_;
};

std::optional<std::int64_t> parse_int(std::string_view s) {
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Femtoseconds in one time unit of "$timescale 10 us" (also written "10us").
std::optional<std::int64_t> timescale_fs(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& w : words) joined += w;
    const auto digits_end = joined.find_first_not_of("0123456789");
    if (digits_end == 0 || digits_end == std::string::npos) return std::nullopt;
    const auto magnitude = parse_int(std::string_view(joined).substr(0, digits_end));
    const std::string unit = joined.substr(digits_end);
    static const std::map<std::string, std::int64_t> kUnits = {{"s", 1'000'000'000'000'000},
                                                               {"ms", 1'000'000'000'000},
                                                               {"us", 1'000'000'000},
                                                               {"ns", 1'000'000},
                                                               {"ps", 1'000},
                                                               {"fs", 1}};
    const auto u = kUnits.find(unit);
    if (!magnitude || (*magnitude != 1 && *magnitude != 10 && *magnitude != 100) || u == kUnits.end())
        return std::nullopt;
    return *magnitude * u->second;
}

// The clock select whose period is this many femtoseconds, or the external clock.
std::uint8_t clock_select_for(std::int64_t unit_fs, std::int64_t period_units) {
    for (std::uint8_t k = 0; k < 7; ++k) {
        const std::int64_t want_fs = kClockRates[k].period_ns * 1'000'000;
        if (want_fs % unit_fs == 0 && want_fs / unit_fs == period_units) return k;
    }
    return 7;
}

// Time stamps and offsets beyond this are refused, so sums of two never overflow.
constexpr std::int64_t kTimeLimit = std::int64_t{1} << 60;

struct Change {
    std::int64_t time;
    int channel;  // 1..32
    bool high;
};

}  // namespace

std::expected<VcdImport, std::string> read_vcd(std::istream& in) {
    VcdImport result;
    for (auto& ch : result.state.channels) ch.used = false;
    Tokens tokens(in);
    std::map<std::string, int> channel_of_id;
    std::int64_t unit_fs = 1'000'000;  // 1 ns when the file gives none
    std::optional<std::int64_t> timezero;
    std::vector<std::string> words;
    std::string t;

    bool definitions_done = false;
    while (!definitions_done && tokens.next(t)) {
        if (t == "$enddefinitions") {
            if (!tokens.until_end(words)) return std::unexpected("unterminated $enddefinitions");
            definitions_done = true;
        } else if (t == "$timescale") {
            if (!tokens.until_end(words)) return std::unexpected("unterminated $timescale");
            const auto fs = timescale_fs(words);
            if (!fs) return std::unexpected("unknown $timescale");
            unit_fs = *fs;
        } else if (t == "$timezero") {
            if (!tokens.until_end(words) || words.size() != 1 || !(timezero = parse_int(words[0])))
                return std::unexpected("bad $timezero");
            if (*timezero > kTimeLimit || *timezero < -kTimeLimit) return std::unexpected("$timezero out of range");
        } else if (t == "$var") {
            if (!tokens.until_end(words) || words.size() < 4) return std::unexpected("bad $var");
            const std::string name = words[3] + (words.size() > 4 ? words[4] : "");
            if (words[1] != "1" || channel_of_id.contains(words[2]) || result.signals == kChannelCount) {
                if (!channel_of_id.contains(words[2])) result.dropped.push_back(name);
                continue;
            }
            channel_of_id[words[2]] = ++result.signals;
            auto& ch = result.state.channels[static_cast<std::size_t>(result.signals - 1)];
            ch.used = true;
            ch.label.assign(std::string_view(name).substr(0, kLabelEntryMax));
        } else if (t.starts_with('$')) {
            if (!tokens.until_end(words)) return std::unexpected("unterminated " + t);
        }
        // Anything else in the header is text outside any section (some writers put a note there); skipped.
    }
    if (!definitions_done) return std::unexpected("no $enddefinitions");
    if (result.signals == 0) return std::unexpected("no one-bit signals");

    std::vector<std::int64_t> times;
    std::vector<Change> changes;
    while (tokens.next(t)) {
        if (t[0] == '#') {
            const auto time = parse_int(std::string_view(t).substr(1));
            if (!time || *time < 0 || *time > kTimeLimit) return std::unexpected("bad time '" + t + "'");
            if (!times.empty() && *time < times.back()) return std::unexpected("time goes backwards at '" + t + "'");
            times.push_back(*time);
        } else if (t[0] == 'b' || t[0] == 'B' || t[0] == 'r' || t[0] == 'R') {
            if (!tokens.next(t)) return std::unexpected("vector value without identifier");
        } else if (t == "$comment") {
            if (!tokens.until_end(words)) return std::unexpected("unterminated $comment");
        } else if (t.starts_with('$')) {
            continue;  // $dumpvars, $dumpall, $dumpon, $dumpoff and their $end
        } else if (t.size() >= 2 && std::string_view("01xXzZ").find(t[0]) != std::string_view::npos) {
            const auto id = channel_of_id.find(t.substr(1));
            if (id == channel_of_id.end()) continue;  // a dropped signal
            changes.push_back({times.empty() ? 0 : times.back(), id->second, t[0] == '1'});
        } else {
            ++result.skipped_tokens;  // some writers mix other text into the dump (sigrok-cli its analog values)
        }
    }
    if (times.empty()) return std::unexpected("no time stamps");

    // The sample period is the largest step every time stamp is a whole number of.
    std::int64_t period = 0;
    for (const auto time : times) period = std::gcd(period, time - times.front());
    if (period == 0) period = 1;
    result.state.settings.clock_select = clock_select_for(unit_fs, period);

    // Sample index of a time: the file's time zero is the trigger sample, else its first time is sample 0.
    const auto sample_of = [&](std::int64_t time) -> std::int64_t {
        if (timezero) {
            const std::int64_t shown = time + *timezero;
            return (shown >= 0 ? shown / period : -((-shown + period - 1) / period)) + kTriggerSample;
        }
        return (time - times.front()) / period;
    };

    // Each level holds from its change to the next change of any signal; the last time stamp ends the data.
    std::array<bool, kChannelCount> level{};
    std::size_t next_change = 0;
    const std::int64_t first_sample = sample_of(times.front());
    const std::int64_t end_sample = sample_of(times.back());
    result.dropped_samples = std::max<std::int64_t>(0, -first_sample) +
                             std::max<std::int64_t>(0, end_sample - std::max<std::int64_t>(first_sample, kSampleCount));
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (k > 0 && times[k] == times[k - 1]) continue;
        while (next_change < changes.size() && changes[next_change].time == times[k]) {
            const Change& c = changes[next_change++];
            level[static_cast<std::size_t>(c.channel - 1)] = c.high;
        }
        std::size_t n = k + 1;
        while (n < times.size() && times[n] == times[k]) ++n;
        if (n == times.size()) break;
        const std::int64_t from = std::max<std::int64_t>(sample_of(times[k]), 0);
        const std::int64_t to = std::min<std::int64_t>(sample_of(times[n]), kSampleCount);
        for (std::int64_t s = from; s < to; ++s)
            for (int c = 1; c <= result.signals; ++c)
                if (level[static_cast<std::size_t>(c - 1)])
                    result.state.samples.set_level(c, static_cast<int>(s), true);
    }
    return result;
}

}  // namespace torvex::quor
