/*
 * Implements a one-line editable field on top of TextEditingView. Border styles map onto the
 * view's border width, colour and corner radius. Editing events from the base class go to an
 * optional delegate. Optional left and right side views and a painted clear button each show
 * according to a mode that may depend on whether the field is editing, so editing changes request
 * a layout. layoutSubviews places the side views and hides or shows them, textRect narrows the
 * base text area around whatever shows, and touchesEnded catches taps on the clear button before
 * the base editing behaviour sees them.
 */
#include "oskit/ui/TextField.h"

#include <cairo.h>

namespace oskit::ui {

TextField::TextField(Rect frame) : TextEditingView(frame) {}

// Only RoundedRect touches the background, and only when it is clear; a colour already set is
// kept, and choosing another style later does not undo the white.
void TextField::setBorderStyle(TextBorderStyle style) {
    m_border = style;
    switch (style) {
        case TextBorderStyle::None:
            setBorder(0, Color::clear());
            setCornerRadius(0);
            break;
        case TextBorderStyle::Line:
            setBorder(1, Color::black());
            setCornerRadius(0);
            break;
        case TextBorderStyle::RoundedRect:
            setBorder(0.5, Color::gray(0.8));
            setCornerRadius(5);
            if (backgroundColor().isClear()) {
                setBackgroundColor(Color::white());
            }
            break;
    }
}

// The editing state decides what WhileEditing and UnlessEditing views and the clear button show,
// so a layout is requested before the delegate hears of the change.
void TextField::didBeginEditing() {
    setNeedsLayout();
    if (m_delegate) {
        m_delegate->textFieldDidBeginEditing(*this);
    }
}

void TextField::didEndEditing() {
    setNeedsLayout();
    if (m_delegate) {
        m_delegate->textFieldDidEndEditing(*this);
    }
}

namespace {
constexpr double kClearSize = 19;
constexpr double kClearMargin = 6;
}  // namespace

// The final return covers any value outside the four enumerators; for example, WhileEditing simply
// mirrors isEditing().
bool TextField::modeShows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

// Only a redraw is requested, because the clear button is painted in draw rather than being a
// subview.
void TextField::setClearButtonMode(TextFieldViewMode mode) {
    m_clearMode = mode;
    setNeedsDisplay();
}

// Empty text hides the button whatever the mode, so Always with "" gives false.
bool TextField::isClearButtonShown() const {
    return !text().empty() && modeShows(m_clearMode);
}

// Example: bounds 200x30 with a shown 24-wide right view gives right = 176, x = 176 - 6 - 19 =
// 151, y = (30 - 19) / 2 = 5.5, so the rect is (151, 5.5, 19, 19).
Rect TextField::clearButtonRect() const {
    double right = bounds().size.width;
    if (sideShown(m_rightView, m_rightMode)) {
        right -= m_rightView->frame().size.width;
    }
    return Rect(right - kClearMargin - kClearSize, (bounds().size.height - kClearSize) / 2, kClearSize,
                kClearSize);
}

// The old view leaves the hierarchy before the slot is overwritten, and a null view only removes
// it. The layout request places the new view and lets textRect make room for it.
void TextField::replaceSideView(ViewPtr& slot, ViewPtr view) {
    if (slot) {
        slot->removeFromSuperview();
    }
    slot = std::move(view);
    if (slot) {
        addSubview(slot);
    }
    setNeedsLayout();
}

void TextField::setLeftView(ViewPtr view, TextFieldViewMode mode) {
    m_leftMode = mode;
    replaceSideView(m_leftView, std::move(view));
}

void TextField::setRightView(ViewPtr view, TextFieldViewMode mode) {
    m_rightMode = mode;
    replaceSideView(m_rightView, std::move(view));
}

// Side views keep their current size and are centred vertically; for example, height 30 and a
// 20x20 left view give (0, 5, 20, 20). A view whose mode does not show it is hidden, not removed,
// so it stays in the hierarchy.
void TextField::layoutSubviews() {
    TextEditingView::layoutSubviews();
    const Size size = bounds().size;
    if (m_leftView) {
        const Size own = m_leftView->frame().size;
        m_leftView->setFrame(Rect(0, (size.height - own.height) / 2, own.width, own.height));
        m_leftView->setHidden(!modeShows(m_leftMode));
    }
    if (m_rightView) {
        const Size own = m_rightView->frame().size;
        m_rightView->setFrame(
            Rect(size.width - own.width, (size.height - own.height) / 2, own.width, own.height));
        m_rightView->setHidden(!modeShows(m_rightMode));
    }
    setNeedsDisplay();
}

// Example: a base area of (0, 0, 200, 30), a shown left view ending at x = 24 and a clear button
// at minX 151 give left 24, right 149 and width 125. The clear button wins over the right view,
// since its rect already lies left of that view. std::max keeps the width at 0 when the views
// overlap.
Rect TextField::textRect() const {
    Rect area = TextEditingView::textRect();
    double left = area.minX();
    double right = area.maxX();
    if (sideShown(m_leftView, m_leftMode)) {
        left = std::max(left, m_leftView->frame().maxX());
    }
    if (isClearButtonShown()) {
        right = std::min(right, clearButtonRect().minX() - 2);
    } else if (sideShown(m_rightView, m_rightMode)) {
        right = std::min(right, m_rightView->frame().minX());
    }
    return Rect(left, area.minY(), std::max(0.0, right - left), area.size.height);
}

void TextField::touchesEnded(const TouchList& touches) {
    // Only the first touch is tested. Both its end point and its start point, converted from
    // top-level coordinates, must fall in the enlarged target, so a drag that started elsewhere
    // falls through to the text-editing handling.
    if (isHighlighted() && !touches.empty() && isClearButtonShown()) {
        // A little more than the glyph takes the tap, as a finger is wider than 19 points.
        const Rect target = clearButtonRect().insetBy(-6, -6);
        const ViewTouch& touch = *touches.front();
        if (target.contains(touch.locationIn(*this)) &&
            target.contains(convertPointFrom(touch.startLocation, nullptr))) {
            // The field is kept alive in case a callback drops it. Control::touchesEnded is called
            // by name, so TextEditingView's touch handling does not run for a clear tap.
            const ViewPtr keep = shared_from_this();
            Control::touchesEnded(touches);
            if (!m_delegate || m_delegate->textFieldShouldClear(*this)) {
                // The field becomes first responder before it is emptied, so the clear happens
                // inside an editing session.
                if (!isEditing()) {
                    becomeFirstResponder();
                }
                replaceAllText("");
            }
            return;
        }
    }
    TextEditingView::touchesEnded(touches);
}

// The button is painted after the base content so it sits on top. The 7.5 radius fits inside the
// 19-point square, and each cross arm runs 3.2 points from the centre on both axes.
void TextField::draw(cairo_t* cairo) {
    TextEditingView::draw(cairo);
    if (!isClearButtonShown()) {
        return;
    }
    // A grey disc with a white cross.
    const Rect r = clearButtonRect();
    const double cx = r.midX();
    const double cy = r.midY();
    const double radius = 7.5;
    cairo_save(cairo);
    cairo_set_source_rgba(cairo, 0.56, 0.56, 0.58, 1);
    cairo_arc(cairo, cx, cy, radius, 0, 2 * 3.141592653589793);
    cairo_fill(cairo);
    cairo_set_source_rgba(cairo, 1, 1, 1, 1);
    cairo_set_line_width(cairo, 1.6);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    const double arm = 3.2;
    cairo_move_to(cairo, cx - arm, cy - arm);
    cairo_line_to(cairo, cx + arm, cy + arm);
    cairo_move_to(cairo, cx + arm, cy - arm);
    cairo_line_to(cairo, cx - arm, cy + arm);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

// The key always reports as handled, even when the delegate refuses. The listener count is read
// before sendActions, so actions that add or remove targets do not change whether editing ends.
bool TextField::returnPressed() {
    if (m_delegate && !m_delegate->textFieldShouldReturn(*this)) {
        return true;
    }
    const ViewPtr keep = shared_from_this();
    const bool endsEditing = actionCount(EditingDidEndOnExit) > 0;
    sendActions(EditingDidEndOnExit);
    if (endsEditing) {
        resignFirstResponder();
    }
    return true;
}

}  // namespace oskit::ui
