#pragma once

#include <cstdint>

#include "oskit/ui/Label.h"

// A label that puts its text at the top, in the middle or at the bottom of its bounds.
class JFLabel : public oskit::ui::Label {
public:
    static constexpr std::int32_t kTop = 0;
    static constexpr std::int32_t kMiddle = 1;
    static constexpr std::int32_t kBottom = 2;

    using Label::Label;

    std::int32_t verticalAlignment() const { return m_verticalAlignment; }
    // Any value but top and bottom is the middle. Redraws the label.
    void setVerticalAlignment(std::int32_t alignment);

    oskit::ui::Rect textRectForBounds(const oskit::ui::Rect& bounds, int numberOfLines) const override;

private:
    std::int32_t m_verticalAlignment = kMiddle;
};
