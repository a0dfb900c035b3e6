// The SDL window: the framebuffer through its palette into a texture, scaled without smoothing.
#include "quor/present/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "quor/present/sdl_keys.h"
#include "quor/present/sdl_library.h"

namespace torvex::quor::present {

namespace {

// Puts an indexed framebuffer into an SDL window and turns window events into a queue of DOS keys.
// open() starts SDL's video part, builds window, renderer and texture in that order and shows a
// first frame; the destructor takes them down. read_key() and key_waiting() both go through
// pump_events(), which fills keys_ and sets closed_, the state they then judge by.
int fitting_scale(const SdlCalls& sdl) {
    SDL_Rect usable{};
    if (sdl.GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / gfx::kScreenWidth, usable.h / gfx::kScreenHeight));
}

// A null name gives false, so open() can join the name into its message once this has returned
// true.
bool shows_nothing(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool driver_asked_for(const SdlCalls& sdl) {
    const char* asked = sdl.getenv("SDL_VIDEODRIVER");
    return asked != nullptr && *asked != '\0';
}

}  // namespace

std::expected<std::unique_ptr<SdlPresenter>, std::string> SdlPresenter::open(const gfx::Graphics& screen,
                                                                             const char* title, int scale) {
    const auto calls = sdl_calls();
    if (!calls) return std::unexpected(calls.error());
    const SdlCalls& sdl = **calls;
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) return std::unexpected(std::string(sdl.GetError()));
    if (const char* driver = sdl.GetCurrentVideoDriver(); shows_nothing(driver) && !driver_asked_for(sdl)) {
        // Without a display SDL settles for a driver that draws into memory; a window there would wait
        // for keys nobody can press.
        std::string problem = std::string("No display found (SDL found only its ") + driver + " video driver)";
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
        return std::unexpected(problem);
    }
    // From here on an early return destroys the presenter, which releases whatever was already
    // created and the video subsystem.
    std::unique_ptr<SdlPresenter> presenter(new SdlPresenter(screen, sdl));
    presenter->scale_ = scale > 0 ? scale : fitting_scale(sdl);
    // SDL reads this hint when a texture is created, so it has to come before CreateTexture; "0"
    // picks the nearest pixel.
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    presenter->window_ =
        sdl.CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, gfx::kScreenWidth * presenter->scale_,
                         gfx::kScreenHeight * presenter->scale_, 0);
    if (!presenter->window_) return std::unexpected(std::string(sdl.GetError()));
    presenter->renderer_ = sdl.CreateRenderer(presenter->window_, -1, 0);
    if (!presenter->renderer_) return std::unexpected(std::string(sdl.GetError()));
    presenter->texture_ = sdl.CreateTexture(presenter->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            gfx::kScreenWidth, gfx::kScreenHeight);
    if (!presenter->texture_) return std::unexpected(std::string(sdl.GetError()));
    sdl.StartTextInput();
    presenter->present();
    return presenter;
}

// Also runs after a failed open(), hence the null checks; the texture goes before its renderer and
// the renderer before its window.
SdlPresenter::~SdlPresenter() {
    if (texture_) sdl_.DestroyTexture(texture_);
    if (renderer_) sdl_.DestroyRenderer(renderer_);
    if (window_) sdl_.DestroyWindow(window_);
    sdl_.QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlPresenter::present() {
    std::array<std::uint32_t, gfx::kColourCount> colours{};
    // The palette is read again for each frame, so a changed register recolours pixels that were
    // not redrawn. Red 255, green 128, blue 0 become 0xFFFF8000.
    for (int k = 0; k < gfx::kColourCount; ++k) {
        const gfx::Rgb rgb = gfx::register_rgb(screen_.palette().registers[static_cast<std::size_t>(k)]);
        colours[static_cast<std::size_t>(k)] = 0xFF000000u | (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl_.LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    const gfx::Framebuffer& fb = screen_.framebuffer();
    for (int y = 0; y < gfx::kScreenHeight; ++y) {
        // pitch counts bytes and may exceed four times the width, so a row is found by byte offset
        // before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < gfx::kScreenWidth; ++x) row[x] = colours[static_cast<std::size_t>(fb.pixel(x, y))];
    }
    sdl_.UnlockTexture(texture_);
    sdl_.RenderClear(renderer_);
    sdl_.RenderCopy(renderer_, texture_, nullptr, nullptr);
    sdl_.RenderPresent(renderer_);
}

void SdlPresenter::pump_events(int timeout_ms) {
    SDL_Event event;
    // Waits only with an empty queue and an open window; otherwise it just collects what is
    // already there, so a queued key is not held up.
    bool have =
        keys_.empty() && !closed_ ? sdl_.WaitEventTimeout(&event, timeout_ms) != 0 : sdl_.PollEvent(&event) != 0;
    while (have) {
        switch (event.type) {
            case SDL_QUIT: closed_ = true; break;
            case SDL_KEYDOWN:
                // Keys with a character give nullopt here and come as SDL_TEXTINPUT, so one press
                // is not queued twice.
                if (auto key = dos_key_for_keycode(event.key.keysym.sym)) keys_.push_back(*key);
                break;
            case SDL_TEXTINPUT:
                if (auto key = dos_key_for_text(event.text.text)) keys_.push_back(*key);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
                break;
            default: break;
        }
        have = sdl_.PollEvent(&event) != 0;
    }
}

std::optional<torvex::dos::DosKey> SdlPresenter::read_key() {
    present();
    while (keys_.empty() && !closed_) pump_events(100);
    // Keys queued before the window was closed are still handed out; nullopt comes only after the
    // last of them.
    if (keys_.empty()) return std::nullopt;
    const torvex::dos::DosKey key = keys_.front();
    keys_.pop_front();
    return key;
}

bool SdlPresenter::key_waiting() {
    pump_events(0);
    // Closing counts as a waiting key, so a caller that polls goes on to read_key() and gets its
    // nullopt.
    return !keys_.empty() || closed_;
}

}  // namespace torvex::quor::present
