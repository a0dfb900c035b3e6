// The window: the presenter shows the framebuffer and hands over the person's keys.
#include <cstdlib>

#include "quor/app/screen_output.h"
#include "quor/present/sdl_presenter.h"

namespace quor {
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
  // Without a display SDL falls back to an invisible off-screen window that would wait for keys for ever.
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
    return std::unexpected(" no display (set DISPLAY, or SDL_VIDEODRIVER for another video driver; or use --headless)");
  auto presenter = present::SdlPresenter::open(graphics, "QUOR");
  if (!presenter) return std::unexpected(presenter.error());
  return std::make_unique<SdlDisplay>(std::move(*presenter));
}

}  // namespace quor
