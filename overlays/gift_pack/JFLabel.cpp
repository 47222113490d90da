/*
 * Shifts the base label's text rect up or down inside the bounds, keeping its size and x position.
 */
#include "overlays/gift_pack/JFLabel.h"

void JFLabel::setVerticalAlignment(std::int32_t alignment) {
    m_verticalAlignment = alignment;
    setNeedsDisplay();
}

oskit::ui::Rect JFLabel::textRectForBounds(const oskit::ui::Rect& bounds, int numberOfLines) const {
    oskit::ui::Rect rect = Label::textRectForBounds(bounds, numberOfLines);
    switch (m_verticalAlignment) {
        case kTop:
            rect.origin.y = bounds.origin.y;
            break;
        case kBottom:
            rect.origin.y = bounds.origin.y + bounds.size.height - rect.size.height;
            break;
        default:
            // Example: bounds 40 high and text 14 high put the text 13 below the top in the
            // middle, or 26 below it at the bottom.
            rect.origin.y = bounds.origin.y + (bounds.size.height - rect.size.height) / 2;
            break;
    }
    return rect;
}
