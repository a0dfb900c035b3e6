// The fonts of large-font mode and the test that chooses it.
#include "shell/gui/large_fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace torvex::shell::gui {

bool system_font_is_large() {
    return QFontMetrics(QApplication::font()).height() > kLargeSystemFontHeight;
}

QFont grid_font(int width) {
    QFont font("Helvetica");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);  // 600
    // The face's own average width, stretched to the width asked for.
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * width / natural)), 50, 200));
    return font;
}

QFont messages_font() {
    QFont font("Courier");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace torvex::shell::gui
