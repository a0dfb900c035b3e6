// What the keys of the timing diagram, the listing and the channel editor do to the view and the records,
// kept apart from drawing so that every rule can be checked on its own.
#pragma once

#include <cstdint>
#include <string>

#include "dos/key_codes.h"
#include "quor/model/analyser_data.h"

namespace torvex::quor {

using torvex::dos::DosKey;

inline constexpr std::int32_t kLastTimingStart = kSampleCount - 1;  // p stays at most this minus n
inline constexpr std::int32_t kLastListingStart = 32728;

// Keeps the view position where the whole screen of n samples lies in memory.
std::int32_t clamp_view_position(std::int32_t p, int samples_per_screen);
int zoom_in(int samples_per_screen);   // Z
int zoom_out(int samples_per_screen);  // X

struct TimingCursors {
    std::int32_t cursor1 = kTriggerSample;
    std::int32_t cursor2 = kTriggerSample;
    bool on = false;
};

enum class TimingCommand { Nothing, Redraw, Leave, KeyList, GrabPicture, PrintPage, SavePage };
TimingCommand apply_timing_key(AnalyserSettings& settings, TimingCursors& cursors, DosKey key);

enum class ListingCommand { Nothing, Redraw, Leave, GrabPicture, PrintPage, SavePage };
ListingCommand apply_listing_key(AnalyserSettings& settings, DosKey key);

struct EditorCursor {
    int row = 1;     // 1..32
    int column = 1;  // 1 USED, 2 TRIG, 3 TYPE, 4 LABEL
};
enum class EditorCommand { Nothing, MoveCursor, RowChanged, EnterLabel, Leave };
EditorCommand apply_editor_key(EditorCursor& cursor, ChannelRecords& channels, DosKey key);

// One line of typed text (file names, labels): printable characters while shorter than max_length,
// backspace removes one, ENTER accepts, ESC aborts.
enum class LineEdit { Editing, Accepted, Aborted };
LineEdit apply_line_key(std::string& text, std::size_t max_length, DosKey key);

}  // namespace torvex::quor
