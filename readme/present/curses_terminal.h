// The terminal as readme's screen and keyboard, through ncurses: shows the text-screen model in its
// colours and turns the terminal's keys into DOS keys.
#pragma once

#include <map>
#include <optional>

#include "dos/key_source.h"
#include "readme/present/frame_pacing.h"
#include "readme/screen/text_screen.h"
#include "readme/viewer.h"

namespace torvex::readme {

class CursesTerminal final : public Display, public torvex::dos::KeySource {
public:
    // Takes over the terminal; the destructor gives it back as it was.
    CursesTerminal();
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    // Draws at most once a frame (FramePacing): a screen held back is drawn before the next key is read.
    void show(const TextScreen& screen) override;
    std::optional<torvex::dos::DosKey> read_key() override;
    bool key_waiting() override;

private:
    void draw();
    void draw_held();
    void draw_too_small(int columns, int rows);
    int attributes_for(std::uint8_t attribute);
    torvex::dos::DosKey key_after_escape();

    static constexpr int kLongestEscapeSequence = 16;  // bytes read after ESC for one key at most

    TextScreen shown_;
    bool utf8_ = false;
    bool colours_ = false;
    bool bright_colours_ = false;
    std::map<std::uint8_t, short> pairs_;
    short next_pair_ = 1;
    FramePacing pacing_;
};

}  // namespace torvex::readme
