// SDL2 loaded when the first window opens, so that a run without one (--version, --headless, the VCD
// converters) loads neither SDL nor the display and sound libraries it brings (some fifty of them).
#pragma once

#include <SDL.h>

#include <expected>
#include <string>

namespace torvex::quor::present {

// The SDL calls the presenter makes, each under its name without "SDL_".
// clang-format off
#define TORVEX_SDL_CALLS(X)                                                                     \
    X(InitSubSystem) X(QuitSubSystem) X(GetError) X(GetCurrentVideoDriver) X(getenv)            \
    X(GetDisplayUsableBounds) X(SetHint) X(CreateWindow) X(DestroyWindow) X(CreateRenderer)     \
    X(DestroyRenderer) X(CreateTexture) X(DestroyTexture) X(LockTexture) X(UnlockTexture)       \
    X(RenderClear) X(RenderCopy) X(RenderPresent) X(StartTextInput) X(WaitEventTimeout)        \
    X(PollEvent)
// clang-format on

struct SdlCalls {
#define TORVEX_SDL_ENTRY(name) decltype(&SDL_##name) name = nullptr;
    TORVEX_SDL_CALLS(TORVEX_SDL_ENTRY)
#undef TORVEX_SDL_ENTRY
};

// The calls, from the library loaded on the first use (and kept loaded: SDL's threads outlive a window);
// the error names the library and why it could not be loaded.
std::expected<const SdlCalls*, std::string> sdl_calls();

}  // namespace torvex::quor::present
