// Key rules of the three screens.
#include "quor/model/view_keys.h"

#include <algorithm>
#include <cctype>

namespace torvex::quor {
namespace {

using namespace torvex::dos;

// The key as a lower-case character, or 0 for an extended key.
char typed(DosKey key) {
    // Folding case lets 'C' and 'c' reach the same case label. The 0 matches no label or character
    // test below, so an unhandled extended key ends as Nothing.
    return key.extended ? '\0' : static_cast<char>(std::tolower(key.code));
}

// "<" / ">" for cursor 1, "(" / ")" for cursor 2: the cursor moves, the view follows it past an edge.
void step_cursor(std::int32_t& cursor, std::int32_t& p, int n, int direction) {
    if (direction < 0) {
        if (cursor > 0) --cursor;
        // The view moves one sample per key press, so a cursor far outside it is approached step
        // by step, not jumped to. A cursor below p is at least 0, so p stays at 0 or above.
        if (cursor < p) --p;
    } else {
        if (cursor <= kSampleCount - 2) ++cursor;
        // The cursor may stand at p + n before the view moves: with p = 0 and n = 100, stepping
        // from 100 to 101 makes p 1.
        if (p + n < cursor) ++p;
    }
}

}  // namespace

std::int32_t clamp_view_position(std::int32_t p, int samples_per_screen) {
    // The highest start depends on the zoom: the more samples on a screen, the earlier the last
    // start. samples_per_screen must not exceed kLastTimingStart, or the bounds of std::clamp
    // would cross.
    return std::clamp<std::int32_t>(p, 0, kLastTimingStart - samples_per_screen);
}

int zoom_in(int n) {
    // Steps 100, 50, 25, 10 and stays at 10; a value outside these steps also gives 10.
    return n == 100 ? 50 : n == 50 ? 25 : 10;
}
int zoom_out(int n) {
    return n == 10 ? 25 : n == 25 ? 50 : 100;
}

// Applies one key to the view position, zoom and cursors in place and returns what is left for the
// caller to do. p refers to the settings, while n and last are copies from before the key.
TimingCommand apply_timing_key(AnalyserSettings& s, TimingCursors& cur, DosKey key) {
    std::int32_t& p = s.view_position;
    const int n = s.samples_per_screen;
    const std::int32_t last = kLastTimingStart - n;
    if (key == kKeyEsc) return TimingCommand::Leave;
    if (key == kKeyLeft) {
        if (p > 0) --p;
    } else if (key == kKeyRight) {
        if (p < last) ++p;
    } else if (key == kKeyHome) {
        p = 0;
    } else if (key == kKeyEnd) {
        p = last;
    } else {
        switch (typed(key)) {
            case '[': p = std::max(p - n, 0); break;
            case ']': p = std::min(p + n, last); break;
            case '<':
            case ',':
                // With the cursors off the key moves nothing, but Redraw is still returned.
                if (cur.on) step_cursor(cur.cursor1, p, n, -1);
                break;
            case '>':
            case '.':
                if (cur.on) step_cursor(cur.cursor1, p, n, +1);
                break;
            case '(':
            case '9':
                if (cur.on) step_cursor(cur.cursor2, p, n, -1);
                break;
            case ')':
            case '0':
                if (cur.on) step_cursor(cur.cursor2, p, n, +1);
                break;
            case 'c':
                cur.on = !cur.on;
                if (cur.on) {
                    // Each cursor starts a quarter screen in from its edge: p = 200 and n = 100
                    // give 225 and 275.
                    cur.cursor1 = p + n / 4;
                    cur.cursor2 = p + n - n / 4;
                } else {
                    cur.cursor1 = cur.cursor2 = kTriggerSample;
                }
                break;
            case 't': p = kTriggerSample - n / 2; break;
            case 'z':
            case 'x':
                s.samples_per_screen = static_cast<std::uint16_t>(typed(key) == 'z' ? zoom_in(n) : zoom_out(n));
                // Zooming out lowers the last start, by 50 when going from 50 to 100 samples, so p
                // is clamped with the new count; n and last still hold the old one.
                p = clamp_view_position(p, s.samples_per_screen);
                break;
            case 'h': return TimingCommand::KeyList;
            case 'g': return TimingCommand::GrabPicture;
            case 'p': return TimingCommand::PrintPage;
            case 's': return TimingCommand::SavePage;
            default: return TimingCommand::Nothing;
        }
    }
    return TimingCommand::Redraw;
}

ListingCommand apply_listing_key(AnalyserSettings& s, DosKey key) {
    std::int32_t& p = s.view_position;
    if (key == kKeyEsc) return ListingCommand::Leave;
    if (key == kKeyUp) {
        if (p > 0) --p;
    } else if (key == kKeyDown) {
        if (p <= kLastListingStart - 1) ++p;
    } else if (key == kKeyPgUp) {
        // A page is 39 lines, cut off at the ends: from 20 it goes to 0.
        p = std::max(p - 39, 0);
    } else if (key == kKeyPgDn) {
        p = std::min(p + 39, kLastListingStart);
    } else if (key == kKeyHome) {
        p = 0;
    } else if (key == kKeyEnd) {
        p = kLastListingStart;
    } else {
        switch (typed(key)) {
            case 't': p = kTriggerSample - 20; break;
            case 'g': return ListingCommand::GrabPicture;
            case 'p': return ListingCommand::PrintPage;
            case 's': return ListingCommand::SavePage;
            default: return ListingCommand::Nothing;
        }
    }
    return ListingCommand::Redraw;
}

EditorCommand apply_editor_key(EditorCursor& cur, ChannelRecords& channels, DosKey key) {
    // Rows count from 1 and the index is unchecked, so cur.row must be within 1..kChannelCount on
    // entry. The moves below keep it there by wrapping, while columns stop at 1 and 4.
    auto& ch = channels[static_cast<std::size_t>(cur.row - 1)];
    if (key == kKeyEsc) return EditorCommand::Leave;
    if (key == kKeyUp) {
        cur.row = cur.row == 1 ? kChannelCount : cur.row - 1;
        return EditorCommand::MoveCursor;
    }
    if (key == kKeyDown) {
        cur.row = cur.row == kChannelCount ? 1 : cur.row + 1;
        return EditorCommand::MoveCursor;
    }
    if (key == kKeyLeft || key == kKeyRight) {
        cur.column = std::clamp(cur.column + (key == kKeyLeft ? -1 : 1), 1, 4);
        return EditorCommand::MoveCursor;
    }
    const char c = typed(key);
    switch (cur.column) {
        case 1:
            if (c != ' ') return EditorCommand::Nothing;
            ch.used = !ch.used;
            return EditorCommand::RowChanged;
        case 2:
            if (c != ' ') return EditorCommand::Nothing;
            // Space cycles don't care, low, high and back. Entering don't care leaves
            // trigger_level true, so leaving it has to set the level to false.
            if (ch.dont_care) {
                ch.dont_care = false;
                ch.trigger_level = false;
            } else if (!ch.trigger_level) {
                ch.trigger_level = true;
            } else {
                ch.dont_care = true;
            }
            return EditorCommand::RowChanged;
        case 3:
            if (c == '+' || c == '=') {
                if (ch.type < kMaxChannelType) ++ch.type;
            } else if (c == '-' || c == '_') {
                if (ch.type > 0) --ch.type;
            } else {
                return EditorCommand::Nothing;
            }
            return EditorCommand::RowChanged;
        // The label column tests the key itself, since Enter is the one key it takes.
        default: return key == kKeyEnter ? EditorCommand::EnterLabel : EditorCommand::Nothing;
    }
}

// Edits the text in place. Esc only reports Aborted and does not undo earlier keys, so a caller
// that needs the old text must keep a copy.
LineEdit apply_line_key(std::string& text, std::size_t max_length, DosKey key) {
    if (key == kKeyEnter) return LineEdit::Accepted;
    if (key == kKeyEsc) return LineEdit::Aborted;
    if (key == kKeyBackspace) {
        if (!text.empty()) text.pop_back();
    } else if (!key.extended && key.code >= 32 && key.code <= 126 && text.size() < max_length) {
        text.push_back(static_cast<char>(key.code));
    }
    return LineEdit::Editing;
}

}  // namespace torvex::quor
