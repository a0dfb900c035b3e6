// The 70-line text page that the print and save commands build from the timing diagram or the listing.
// Lines are code page 437 bytes (box characters 0xB3, 0xC4, ...).
#pragma once

#include <array>
#include <ctime>
#include <ostream>
#include <string>

#include "quor/model/analyser_data.h"

namespace torvex::quor {

inline constexpr int kTextPageLines = 70;
inline constexpr std::size_t kTextPageWidth = 80;
inline constexpr int kTimingPageSamples = 60;
inline constexpr int kListingPageSamples = 50;

using TextPage = std::array<std::string, kTextPageLines>;

// Lines 1 to 3: title with the date and time, trigger settings, clock settings.
void fill_page_header(TextPage& page, const AnalyserSettings& settings, const std::tm& now);
TextPage build_timing_page(const AnalyserState& state, const std::tm& now);
TextPage build_listing_page(const AnalyserState& state, const std::tm& now);

// All 70 lines, each ended by CR LF as the printer and DOS text files expect.
bool write_text_page(std::ostream& out, const TextPage& page);

}  // namespace torvex::quor
