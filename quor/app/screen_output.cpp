// PCX pictures and PNG screenshots of the framebuffer, written through the file layer.
#include "quor/app/screen_output.h"

#include "files/replace_file.h"
#include "quor/app/screens.h"
#include "quor/gfx/pcx_writer.h"
#include "quor/gfx/png_writer.h"

namespace torvex::quor {

bool write_pcx_picture(std::ostream& out, const gfx::Graphics& graphics) {
    return gfx::write_pcx(graphics.framebuffer(), graphics.palette(), out).has_value();
}

bool write_screen_pcx(Session& s, const std::string& name) {
    if (name.empty()) return false;
    // A picture that cannot be written in full is removed and reported, never left half written.
    const auto written =
        files::replace_file(s.file(name), [&](std::ostream& out) { return write_pcx_picture(out, s.gfx); });
    if (!written) s.io_error = true;
    return written.has_value();
}

std::expected<void, std::string> write_screenshot(const gfx::Graphics& graphics, const std::string& path) {
    std::string problem;
    const auto written = files::replace_file(path, [&](std::ostream& out) {
        const auto png = gfx::write_png(graphics.framebuffer(), graphics.palette(), out);
        if (!png) problem = png.error();
        return png.has_value();
    });
    if (!written) return std::unexpected(problem.empty() ? written.error() : path + ": " + problem);
    return {};
}

}  // namespace torvex::quor
