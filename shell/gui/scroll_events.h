// A scroll bar's action as the scrolling rules name it; nullopt for the drag, which moves nothing.
#pragma once

#include <QAbstractSlider>
#include <optional>

#include "shell/commands/scroll_rules.h"

namespace torvex::shell::gui {

inline std::optional<ScrollEvent> scroll_event_of(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return ScrollEvent::line_up;
        case QAbstractSlider::SliderSingleStepAdd: return ScrollEvent::line_down;
        case QAbstractSlider::SliderPageStepSub: return ScrollEvent::page_up;
        case QAbstractSlider::SliderPageStepAdd: return ScrollEvent::page_down;
        case QAbstractSlider::SliderToMinimum: return ScrollEvent::top;
        case QAbstractSlider::SliderToMaximum: return ScrollEvent::bottom;
        default: return std::nullopt;
    }
}

}  // namespace torvex::shell::gui
