// The presenter: SDL keys to DOS keys, keys through the event loop, and the error without a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "quor/present/sdl_keys.h"
#include "quor/present/sdl_presenter.h"

namespace torvex::quor::present {
namespace {

namespace dos = torvex::dos;

// Compares the whole key, so a plain key and an extended key are told apart. Both Enter keys must
// give the same plain 13.
TEST(SdlKeys, NamedKeysGiveTheirDosCodes) {
    struct Case {
        SDL_Keycode sdl;
        dos::DosKey key;
    };
    // Scan codes as DOS delivers them after a 0: F1 59 .. F10 68, Home 71, Up 72, PgUp 73, Left 75,
    // Right 77, End 79, Down 80, PgDn 81, Del 83.
    for (const Case c : {Case{SDLK_F1, dos::extended_key(59)}, Case{SDLK_F9, dos::extended_key(67)},
                         Case{SDLK_F10, dos::extended_key(68)}, Case{SDLK_HOME, dos::extended_key(71)},
                         Case{SDLK_UP, dos::extended_key(72)}, Case{SDLK_PAGEUP, dos::extended_key(73)},
                         Case{SDLK_LEFT, dos::extended_key(75)}, Case{SDLK_RIGHT, dos::extended_key(77)},
                         Case{SDLK_END, dos::extended_key(79)}, Case{SDLK_DOWN, dos::extended_key(80)},
                         Case{SDLK_PAGEDOWN, dos::extended_key(81)}, Case{SDLK_DELETE, dos::extended_key(83)},
                         Case{SDLK_ESCAPE, dos::plain_key(27)}, Case{SDLK_RETURN, dos::plain_key(13)},
                         Case{SDLK_KP_ENTER, dos::plain_key(13)}, Case{SDLK_BACKSPACE, dos::plain_key(8)},
                         Case{SDLK_TAB, dos::plain_key(9)}}) {
        const auto key = dos_key_for_keycode(c.sdl);
        ASSERT_TRUE(key.has_value()) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(*key, c.key) << SDL_GetKeyName(c.sdl);
    }
    // Keys with characters come as text, so they are not turned into keys twice.
    for (SDL_Keycode sdl : {SDLK_a, SDLK_SPACE, SDLK_LEFTBRACKET, SDLK_9, SDLK_LSHIFT, SDLK_F11}) {
        // Left shift and F11 are in the list as well: they bring no character and have no DOS key
        // here.
        EXPECT_FALSE(dos_key_for_keycode(sdl).has_value()) << SDL_GetKeyName(sdl);
    }
}

TEST(SdlKeys, TextGivesPrintableCharactersOnly) {
    for (const char* text : {" ", "q", "Q", "[", "<", "(", ")", "~", "+"}) {
        const auto key = dos_key_for_text(text);
        ASSERT_TRUE(key.has_value()) << text;
        EXPECT_EQ(*key, dos::plain_key(static_cast<std::uint8_t>(text[0])));
    }
    // Refused are the empty text, more than one byte, which includes the micro sign as UTF-8 C2
    // B5, and the control codes 0x7F and 0x1B. Escape arrives through its key code instead, so
    // accepting it here would give two ways in.
    for (const char* text : {"", "ab", "\xC2\xB5", "\x7F", "\x1B"}) EXPECT_FALSE(dos_key_for_text(text).has_value());
}

// Sets an environment variable for the length of a scope, or removes it when the value is null,
// and puts the earlier state back in the destructor so that later tests are not affected. The
// change holds for the whole process, not just for the current thread.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv or unsetenv runs, since either may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // here do.
    const char* name_;
    // Empty means the variable was not set, which differs from set to an empty string; the
    // destructor then removes it.
    std::optional<std::string> old_;
};

TEST(SdlPresenter, NoDisplayIsAnErrorWithText) {
    // Both variables go, because either one could lead SDL to a real display on the machine
    // running the test.
    ScopedEnvironment display("DISPLAY", nullptr);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    for (const char* driver : {static_cast<const char*>(nullptr), "x11", "wayland"}) {
        // With no driver named, SDL falls back to one that draws into memory: that is no display either.
        ScopedEnvironment asked("SDL_VIDEODRIVER", driver);
        gfx::Graphics screen;
        const auto presenter = SdlPresenter::open(screen, "quor");
        ASSERT_FALSE(presenter.has_value()) << (driver ? driver : "no driver named");
        EXPECT_FALSE(presenter.error().empty());
    }
}

TEST(SdlPresenter, DeliversKeysInOrderAndEndsWhenClosed) {
    // Here the driver that draws into memory is asked for by name, which open() accepts, unlike
    // the silent fallback in the test above.
    ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    gfx::Graphics screen;
    auto opened = SdlPresenter::open(screen, "quor", 2);
    if (!opened) GTEST_SKIP() << "no SDL dummy video driver: " << opened.error();
    SdlPresenter& presenter = **opened;
    EXPECT_EQ(presenter.scale(), 2);
    // Checked before anything is pushed, so the later true must come from the events below.
    EXPECT_FALSE(presenter.key_waiting());

    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_F1;
    SDL_PushEvent(&event);
    // SDL_Event is a union, so it is zeroed before each reuse; otherwise bytes of the key event
    // would remain under the text event.
    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "q");
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_LSHIFT;  // no key of its own
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_PAGEDOWN;
    SDL_PushEvent(&event);

    EXPECT_TRUE(presenter.key_waiting());
    // The keys come out in the order pushed, F1, q, PgDn, and the shift between them is dropped
    // without ending the reading.
    EXPECT_EQ(presenter.read_key(), std::optional(dos::kKeyF1));
    EXPECT_EQ(presenter.read_key(), std::optional(dos::plain_key('q')));
    EXPECT_EQ(presenter.read_key(), std::optional(dos::kKeyPgDn));

    event = SDL_Event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    EXPECT_EQ(presenter.read_key(), std::nullopt);
    // Once closed, key_waiting() stays true with no key there, so a loop that polls it before
    // read_key() goes on to receive the nullopt and can stop.
    EXPECT_TRUE(presenter.key_waiting());
}

}  // namespace
}  // namespace torvex::quor::present
