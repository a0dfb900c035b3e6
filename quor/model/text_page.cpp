// Text page building: header, timing rendering with box characters, decoded listing.
#include "quor/model/text_page.h"

#include <cstdio>

#include "quor/model/decoded_sample.h"
#include "quor/model/settings_text.h"

namespace torvex::quor {
namespace {

// Code page 437 box characters.
constexpr char kHoriz = '\xC4', kVert = '\xB3', kCross = '\xC5', kTeeDown = '\xC2', kTeeLeft = '\xB4';
constexpr char kDownRight = '\xDA', kUpLeft = '\xD9', kDownLeft = '\xBF', kUpRight = '\xC0';

constexpr const char* kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[12] = {"January", "Feburary", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDelayPageText[4] = {", No delay", ", 2 cycle delay", ", 4 cycle delay", ", 8 cycle delay"};

// Cuts at the right edge by bytes, which equals columns because code page 437 uses one byte per
// character.
std::string fit(std::string line) {
    if (line.size() > kTextPageWidth) line.resize(kTextPageWidth);
    return line;
}

// Only widens: a text already longer than the width is returned whole and pushes the rest of its
// line to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string right_aligned(long long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, value);
    return buf;
}

// Puts a vertical bar after each cell, the last one included, so the samples can follow directly.
std::string boxed(std::initializer_list<const char*> cells) {
    std::string s;
    for (const char* c : cells) {
        s += c;
        s += kVert;
    }
    return s;
}

}  // namespace

void fill_page_header(TextPage& page, const AnalyserSettings& s, const std::tm& now) {
    for (auto& line : page) line.clear();
    // A weekday or month out of range would index past the name tables, so it falls back to the
    // first name.
    const int wday = now.tm_wday >= 0 && now.tm_wday < 7 ? now.tm_wday : 0;
    const int mon = now.tm_mon >= 0 && now.tm_mon < 12 ? now.tm_mon : 0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "QUOR Timing Diagram : %s  %s %d,%d    %d:%d", kWeekdays[wday], kMonths[mon],
                  now.tm_mday, now.tm_year + 1900, now.tm_hour, now.tm_min);
    page[0] = fit(buf);
    // Delay values above 3 use the last text, the same rule as in trigger_delay_text.
    page[1] = "Trigger : " + trigger_source_text(s) + ", " + polarity_text(s.trigger_polarity) +
              kDelayPageText[s.trigger_delay < 4 ? s.trigger_delay : 3];
    page[2] = std::string("Clock : ") + clock_rate(s.clock_select).menu_text + ", " + polarity_text(s.clock_polarity);
}

TextPage build_timing_page(const AnalyserState& state, const std::tm& now) {
    TextPage page;
    fill_page_header(page, state.settings, now);
    const std::int32_t p = state.settings.view_position;
    // Shown relative to the trigger sample, so a view that starts before the trigger gives a
    // negative number.
    page[3] = "Start location : " + std::to_string(p - kTriggerSample);

    std::string marks = "CH" + std::string(1, kVert) + "T" + kVert + "TYP" + kVert + " LABEL  " + kVert;
    // Column i stands for sample p + i - 1; the T appears only when the trigger sample falls
    // inside these 60 columns.
    for (int i = 1; i <= kTimingPageSamples; ++i) marks += (p + i - 1 == kTriggerSample) ? 'T' : ' ';
    page[4] = marks;

    std::string ruler = std::string(2, kHoriz) + kCross + kHoriz + kCross + std::string(3, kHoriz) + kCross +
                        std::string(8, kHoriz) + kCross;
    // Each group covers ten samples, nine tees and a cross, and the sixth ends in a left tee that
    // closes the ruler. With the 18 columns before it the line is 78 wide, inside the 80 of the
    // page.
    for (int g = 0; g < 6; ++g) ruler += std::string(9, kTeeDown) + (g == 5 ? kTeeLeft : kCross);
    page[5] = ruler;

    const SampleWindow w = read_sample_window(state.samples, p);
    const int shown = std::min(kTimingPageSamples, w.count);
    std::size_t line = 6;
    for (int c = 1; c <= kChannelCount && line + 1 < page.size(); ++c) {
        const auto& ch = state.channels[static_cast<std::size_t>(c - 1)];
        // Skipped before line advances, so unused channels leave no gap.
        if (!ch.used) continue;
        std::string upper = boxed({"  ", " ", "   ", "        "});
        const char trig = ch.dont_care ? 'X' : (ch.trigger_level ? '1' : '0');
        std::string lower = right_aligned(c, 2) + kVert + trig + kVert + padded(channel_type_name(ch.type), 3) + kVert +
                            padded(ch.label.text(), 8) + kVert;
        // Every sample adds one character to both lines: a high level is drawn in the upper one, a
        // low level in the lower one, and an edge puts a corner in each.
        for (int i = 1; i <= kTimingPageSamples; ++i) {
            char up = ' ', down = ' ';
            // Columns past the end of the sample memory stay blank.
            if (i <= shown) {
                const bool now_high = w.high(c, i);
                // The first column has no sample before it in the window to compare with, so it is
                // drawn as a plain level even if an edge lies there.
                if (i == 1) {
                    (now_high ? up : down) = kHoriz;
                } else {
                    const bool was_high = w.high(c, i - 1);
                    if (!was_high && !now_high)
                        down = kHoriz;
                    else if (!was_high && now_high)
                        up = kDownRight, down = kUpLeft;
                    else if (was_high && !now_high)
                        up = kDownLeft, down = kUpRight;
                    else
                        up = kHoriz;
                }
            }
            upper += up;
            lower += down;
        }
        page[line++] = fit(upper);
        page[line++] = fit(lower);
    }
    return page;
}

TextPage build_listing_page(const AnalyserState& state, const std::tm& now) {
    TextPage page;
    fill_page_header(page, state.settings, now);
    page[3] = "  OFFSET      ADDRESS      HEX DATA      DEC DATA  ASCII";
    const std::int32_t p = state.settings.view_position;
    const SampleWindow w = read_sample_window(state.samples, p);
    const int shown = std::min(kListingPageSamples, w.count);
    for (int i = 1; i <= shown; ++i) {
        const DecodedSample d = decode_sample(w, i, state.channels);
        page[static_cast<std::size_t>(4 + i)] = right_aligned(p + i - 1 - kTriggerSample, 10) + "    " +
                                                hex8(d.address) + "    " + hex8(d.data) + right_aligned(d.data, 15) +
                                                "     " + ascii_of(d.data);
    }
    return page;
}

bool write_text_page(std::ostream& out, const TextPage& page) {
    // Unused lines are written too, as bare line ends, so the page keeps its full length. The
    // stream should be in binary mode where text mode expands line feeds, or each line would get a
    // second CR.
    for (const auto& line : page) out << line << "\r\n";
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace torvex::quor
