// Shows quor's framebuffer in an SDL window scaled by a whole factor and delivers its keys as DOS keys.
#pragma once

#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "dos/key_source.h"
#include "quor/gfx/graphics.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace torvex::quor::present {

struct SdlCalls;

class SdlPresenter final : public torvex::dos::KeySource {
public:
    // Opens a window that shows `screen` (which must outlive the presenter), `scale` times its size, or
    // the largest whole factor that fits the display when scale is 0. SDL2 is loaded here, on the first
    // window; a program that cannot load it gets the reason as the error. Without a display (none that SDL
    // can reach, or only SDL's memory-only drivers and SDL_VIDEODRIVER does not ask for them) the error
    // says so, for the "Graphics error:" report.
    static std::expected<std::unique_ptr<SdlPresenter>, std::string> open(const gfx::Graphics& screen,
                                                                          const char* title, int scale = 0);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    int scale() const { return scale_; }
    // Shows the framebuffer as it is now.
    void present();
    // Shows the framebuffer, then waits for a key; nullopt once the window has been closed.
    std::optional<torvex::dos::DosKey> read_key() override;
    bool key_waiting() override;

private:
    SdlPresenter(const gfx::Graphics& screen, const SdlCalls& sdl) : screen_(screen), sdl_(sdl) {}
    // Takes the waiting events; waits up to timeout_ms for one when nothing is queued.
    void pump_events(int timeout_ms);

    const gfx::Graphics& screen_;
    const SdlCalls& sdl_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int scale_ = 1;
    bool closed_ = false;
    std::deque<torvex::dos::DosKey> keys_;
};

}  // namespace torvex::quor::present
