// The window: the presenter shows the framebuffer and hands over the person's keys.
#include "quor/app/screen_output.h"
#include "quor/present/sdl_presenter.h"

namespace torvex::quor {
namespace {

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(std::unique_ptr<present::SdlPresenter> presenter) : presenter_(std::move(presenter)) {}
    torvex::dos::KeySource& keys() override { return *presenter_; }
    void show(const gfx::Graphics&) override { presenter_->present(); }

private:
    std::unique_ptr<present::SdlPresenter> presenter_;
};

}  // namespace

std::expected<std::unique_ptr<Display>, std::string> open_display(const gfx::Graphics& graphics) {
    // The presenter refuses SDL's memory-only drivers, so no display is an error here and not an
    // invisible window; a console with its own video driver (no DISPLAY) still gets a window.
    auto presenter = present::SdlPresenter::open(graphics, "QUOR");
    if (!presenter) return std::unexpected(" " + presenter.error() + " (or use --headless)");
    return std::make_unique<SdlDisplay>(std::move(*presenter));
}

}  // namespace torvex::quor
