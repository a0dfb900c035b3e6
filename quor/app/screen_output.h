// Where the screen goes besides memory: a window with the person's keys, PNG screenshots, PCX pictures.
#pragma once

#include <expected>
#include <memory>
#include <ostream>
#include <string>

#include "dos/key_source.h"
#include "quor/gfx/graphics.h"

namespace torvex::quor {

class Display {
public:
    virtual ~Display() = default;
    virtual torvex::dos::KeySource& keys() = 0;
    virtual void show(const gfx::Graphics& graphics) = 0;
};

// The error text is the one shown after "Graphics error:".
std::expected<std::unique_ptr<Display>, std::string> open_display(const gfx::Graphics& graphics);
std::expected<void, std::string> write_screenshot(const gfx::Graphics& graphics, const std::string& path);
bool write_pcx_picture(std::ostream& out, const gfx::Graphics& graphics);

}  // namespace torvex::quor
