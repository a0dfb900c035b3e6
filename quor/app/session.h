// What quor's screens share while the program runs: the analyser state, the screen, the keys, the
// ports, the printer and the folder the files live in.
#pragma once

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dos/key_source.h"
#include "quor/app/analyser_port.h"
#include "quor/gfx/graphics.h"
#include "quor/model/analyser_data.h"
#include "quor/model/text_page.h"

namespace torvex::quor {

using torvex::dos::DosKey;

// Keys for the screens. Before each key the screen is shown and the analyser port driven idle. Once the
// source has ended every read gives ESC, which walks every screen back to the main menu, where the
// program then quits as with Q.
class Keyboard {
public:
    Keyboard(torvex::dos::KeySource& source, bool discard_typeahead) : source_(source), discard_(discard_typeahead) {}

    DosKey read();
    // Empties the keyboard buffer of a person's typing; keys of a script are never thrown away.
    void discard_typeahead();
    bool ended() const { return ended_; }

    std::function<void()> before_read;  // shows the screen
    std::function<void()> on_end;       // once, when the source has just ended (the screen is as the script left it)

private:
    std::optional<DosKey> take();  // the next key; nullopt once the source has ended

    torvex::dos::KeySource& source_;
    bool discard_;
    bool ended_ = false;
};

inline std::tm local_time() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

struct Session {
    Session(gfx::Graphics& g, Keyboard& k, AnalyserPort& p) : gfx(g), keys(k), port(p) {}

    AnalyserState state;
    gfx::Graphics& gfx;
    Keyboard& keys;
    AnalyserPort& port;
    std::filesystem::path directory = ".";        // where QUOR.CFG, .LA, .CAP and PCX files go
    std::function<std::tm()> now = local_time;    // the time the text pages carry
    std::array<std::uint8_t, 3> saved_control{};  // printer-port control registers at start-up
    bool io_error = false;                        // the last file operation failed
    TextPage page;
    std::function<void()> on_quit;  // called on quit before the screen is cleared

    std::filesystem::path file(const std::string& name) const { return directory / name; }
};

}  // namespace torvex::quor
