/*
 * Editable text shared by one-line fields and multi-line views. The text is kept as UTF-8, and the
 * caret, the anchor and the marked range are byte offsets at character starts; ranges are
 * converted to UTF-16 units for delegates and callers. Each edit goes through replace() and then
 * changed(), which restarts the blink, keeps the caret in view, redraws, and sends EditingChanged
 * and textDidChange. placeLayout() lays out what is shown (the text, bullets or the placeholder)
 * and where it goes; drawing, tap hit-testing, scrolling and height queries all build on it. A
 * touch either scrolls a multi-line text once it has moved past a slop, or ends as a tap that
 * begins editing, places the caret or selects a word.
 */
#include "oskit/ui/TextEditingView.h"

#include <SDL_keycode.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. For example, 0xA9 & 0xC0 == 0x80, while the
// lead byte 0xC3 & 0xC0 == 0xC0.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Goes back one byte, then past any continuation bytes to the lead byte. For "aé" (61 C3 A9) with
// i 3, this steps to 2 (A9, a continuation byte) and then to 1 (C3), and returns 1. At offset 0 it
// stays at 0.
std::size_t previousBoundary(const std::string& s, std::size_t i) {
    if (i == 0) {
        return 0;
    }
    --i;
    while (i > 0 && isContinuation(s[i])) {
        --i;
    }
    return i;
}

// Mirror of previousBoundary. For "é!" (C3 A9 21) with i 0, it steps to 1 (A9) and then to 2. Any
// i at or past the end returns size().
std::size_t nextBoundary(const std::string& s, std::size_t i) {
    if (i >= s.size()) {
        return s.size();
    }
    ++i;
    while (i < s.size() && isContinuation(s[i])) {
        ++i;
    }
    return i;
}

constexpr const char* kBullet = "\xE2\x80\xA2";  // U+2022 BULLET

// A byte offset inside `s` moved back to the start of its character.
std::size_t clampToBoundary(const std::string& s, std::size_t i) {
    // The end offset counts as a boundary, which is why the loop stops at size().
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && isContinuation(s[i])) {
        --i;
    }
    return i;
}

}  // namespace

TextEditingView::~TextEditingView() {
    // The blink timer is cancelled before the view goes away.
    stopBlink();
}

// Moves the caret to the end and clears any selection and composition. No EditingChanged or
// textDidChange is sent; replaceAllText adds those.
void TextEditingView::setText(std::string text) {
    m_text = std::move(text);
    m_caret = m_text.size();
    m_anchor = m_caret;
    m_markedStart = m_caret;
    m_markedLength = 0;
    restartBlink();
    setNeedsDisplay();
}

void TextEditingView::replaceAllText(const std::string& text) {
    setText(text);
    changed();
}

std::string TextEditingView::markedText() const {
    return m_text.substr(m_markedStart, m_markedLength);
}
TextRange TextEditingView::markedRange() const {
    return utf16Range(m_markedStart, m_markedLength);
}
std::size_t TextEditingView::caretPosition() const {
    // Counts the UTF-16 units before the caret. For "a😀" with the caret at byte 5, this is 1 + 2 =
    // 3.
    return text::utf16Length(m_text.substr(0, m_caret));
}
TextRange TextEditingView::selectedRange() const {
    return utf16Range(selectionStart(), selectionEnd() - selectionStart());
}

std::size_t TextEditingView::byteOffset(std::size_t utf16) const {
    // The converted offset is moved back to a character start, so callers never get a byte inside
    // a character.
    return clampToBoundary(m_text, text::utf8OffsetOfUtf16Index(m_text, utf16));
}

void TextEditingView::setSelectedRange(TextRange range) {
    unmarkText();
    // Both ends clamped to the text first: a huge location or length cannot wrap around.
    const std::size_t units = text::utf16Length(m_text);
    // Example on "hello" (5 units): {3, 100} gives location 3 and length min(100, 2) = 2, so the
    // anchor is at 3 and the caret at 5. {9, 1} gives location 5 and length 0.
    const std::size_t location = std::min(range.location, units);
    m_anchor = byteOffset(location);
    m_caret = byteOffset(location + std::min(range.length, units - location));
    // Keeps the anchor as the start of the range after both ends have been moved to character
    // boundaries.
    m_caret = std::max(m_caret, m_anchor);
    // The marked start follows the caret so that the next composition begins there.
    m_markedStart = m_caret;
    restartBlink();
    setNeedsDisplay();
}

void TextEditingView::selectAll() {
    unmarkText();
    m_anchor = 0;
    m_caret = m_text.size();
    m_markedStart = m_caret;
    restartBlink();
    setNeedsDisplay();
}

bool TextEditingView::isCaretShown() const {
    return m_editing && m_caretOn && m_anchor == m_caret;
}

void TextEditingView::setPlaceholder(std::string placeholder) {
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}
void TextEditingView::setPlaceholderColor(const Color& color) {
    m_placeholderColor = color;
    setNeedsDisplay();
}
void TextEditingView::setLineSpacing(double spacing) {
    m_lineSpacing = spacing;
    setNeedsDisplay();
}
void TextEditingView::reloadInputViews() {
    Window* w = window();
    // Only the first responder in a window owns the keyboard, so only then is it reloaded.
    if (w && isFirstResponder()) {
        w->keyboard().reloadInputViews();
    }
}
double TextEditingView::usedTextHeight() const {
    text::TextLayout layout;
    double x = 0;
    double y = 0;
    // Passing false makes an empty text measure one empty line rather than the placeholder.
    placeLayout(layout, x, y, false);
    return layout.size().height;
}
void TextEditingView::scrollCaretToVisible() {
    if (!multiline()) {
        return;
    }
    text::TextLayout layout;
    double x = 0;
    double y = 0;
    placeLayout(layout, x, y, false);
    double cx = 0, cy = 0, ch = 0;
    layout.caret(static_cast<int>(shownOffset(m_caret)), cx, cy, ch);
    const double visible = textRect().size.height;
    double offset = textOffsetY();
    // Scrolls as little as possible. If the caret line is above the visible top, the offset
    // becomes its top; if it is below the bottom, its bottom is aligned. With 100 visible, offset
    // 0, cy 120 and ch 20, the offset becomes 40. setTextOffsetY clamps the result.
    if (cy < offset) {
        offset = cy;
    } else if (cy + ch > offset + visible) {
        offset = cy + ch - visible;
    }
    setTextOffsetY(offset);
}
void TextEditingView::setFont(const text::Font& font) {
    m_font = font;
    setNeedsDisplay();
}
void TextEditingView::setTextColor(const Color& color) {
    m_color = color;
    setNeedsDisplay();
}
void TextEditingView::setTextAlignment(text::TextAlignment alignment) {
    m_alignment = alignment;
    setNeedsDisplay();
}
void TextEditingView::setSecureTextEntry(bool secure) {
    m_secure = secure;
    setNeedsDisplay();
}

TextRange TextEditingView::utf16Range(std::size_t byteStart, std::size_t byteLength) const {
    return {text::utf16Length(m_text.substr(0, byteStart)),
            text::utf16Length(m_text.substr(byteStart, byteLength))};
}

void TextEditingView::replace(std::size_t byteStart, std::size_t byteLength, const std::string& with,
                              std::size_t caretInNew) {
    m_text.replace(byteStart, byteLength, with);
    // The caret lands caretInNew bytes into the inserted text, capped at its length, and the
    // selection collapses. Callers set the marked fields afterwards.
    m_caret = byteStart + std::min(caretInNew, with.size());
    m_anchor = m_caret;
}

void TextEditingView::changed() {
    // The order matters: the caret is shown and scrolled into view before listeners hear of the
    // change, so they see the final state.
    restartBlink();
    // The caret stays in sight as lines come and go.
    scrollCaretToVisible();
    setNeedsDisplay();
    sendActions(EditingChanged);
    textDidChange();
}

void TextEditingView::insertText(const std::string& text) {
    std::string inserted = text;
    if (!multiline()) {
        // A one-line field drops newlines before the delegate is asked.
        std::erase(inserted, '\n');
    }
    const bool marked = hasMarkedText();
    // An active composition, not the selection, is what gets replaced. The delegate is asked with
    // the UTF-16 range.
    const std::size_t start = marked ? m_markedStart : selectionStart();
    const std::size_t length = marked ? m_markedLength : selectionEnd() - selectionStart();
    if (!shouldChangeText(utf16Range(start, length), inserted)) {
        if (marked) {
            // The composition ends either way; refused text leaves nothing behind.
            replace(start, length, "", 0);
            m_markedLength = 0;
            changed();
        }
        return;
    }
    // The caret goes after the inserted text.
    replace(start, length, inserted, inserted.size());
    m_markedStart = m_caret;
    m_markedLength = 0;
    changed();
}

void TextEditingView::deleteBackward() {
    if (hasMarkedText()) {
        // Emptying the marked text removes the composition; nothing outside it is deleted.
        setMarkedText("", 0);
        return;
    }
    // A selected range goes as a whole; otherwise the character before the caret.
    const std::size_t end = selectionEnd();
    const std::size_t start = m_anchor != m_caret ? selectionStart() : previousBoundary(m_text, m_caret);
    // When the caret is at 0 with no range, start equals end and nothing happens.
    if (end == start || !shouldChangeText(utf16Range(start, end - start), "")) {
        return;
    }
    replace(start, end - start, "", 0);
    m_markedStart = m_caret;
    changed();
}

void TextEditingView::setMarkedText(const std::string& text, int cursor) {
    if (!hasMarkedText() && m_anchor != m_caret) {
        // A composition starts in place of the selection; the commit reports only its own range.
        replace(selectionStart(), selectionEnd() - selectionStart(), "", 0);
    }
    const std::size_t start = hasMarkedText() ? m_markedStart : m_caret;
    // `cursor` is a UTF-16 index into the new marked text. A negative cursor puts the caret at the
    // end of the composition and an empty text puts it at 0. For "かな" (6 bytes) with cursor 1, the
    // caret lands 3 bytes past the start.
    const std::size_t cursorBytes = clampToBoundary(
        text, text::utf8OffsetOfUtf16Index(text, cursor < 0 ? 0 : static_cast<std::size_t>(cursor)));
    // When no composition exists, m_markedLength is 0, so the new text is inserted rather than
    // replacing anything.
    replace(start, m_markedLength, text, text.empty() ? 0 : (cursor >= 0 ? cursorBytes : text.size()));
    m_markedStart = start;
    m_markedLength = text.size();
    changed();
}

void TextEditingView::unmarkText() {
    if (hasMarkedText()) {
        // Commits by keeping the text and putting the caret after it. No change notice is sent,
        // because the text itself is unchanged.
        m_caret = m_markedStart + m_markedLength;
        m_anchor = m_caret;
        m_markedLength = 0;
        m_markedStart = m_caret;
        setNeedsDisplay();
    }
}

void TextEditingView::moveCaret(std::size_t byte, bool extend) {
    m_caret = byte;
    // With extend set, the anchor stays where it is, so the selection grows or shrinks from that
    // fixed end.
    if (!extend) {
        m_anchor = m_caret;
    }
    m_markedStart = m_caret;
    restartBlink();
    setNeedsDisplay();
}

bool TextEditingView::keyPressed(std::int32_t keyCode, std::uint16_t modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ranged = m_anchor != m_caret;
    switch (keyCode) {
        case SDLK_LEFT:
            // Without shift a selected range collapses to its start.
            moveCaret(ranged && !shift ? selectionStart() : previousBoundary(m_text, m_caret), shift);
            return true;
        case SDLK_RIGHT:
            moveCaret(ranged && !shift ? selectionEnd() : nextBoundary(m_text, m_caret), shift);
            return true;
        case SDLK_HOME:
            moveCaret(0, shift);
            return true;
        case SDLK_END:
            moveCaret(m_text.size(), shift);
            return true;
        case SDLK_a:
            // The KMOD_CTRL and KMOD_GUI masks accept either control or the command key.
            if ((modifiers & (KMOD_CTRL | KMOD_GUI)) != 0) {
                selectAll();
                return true;
            }
            return false;
        default:
            return false;
    }
}

namespace {
// How far a finger moves up or down before a touch scrolls a multi-line text instead of tapping.
constexpr double kScrollSlop = 6;
}  // namespace

double TextEditingView::maxTextOffsetY() const {
    if (!multiline()) {
        return 0;
    }
    text::TextLayout layout;
    double x = 0;
    double y = 0;
    placeLayout(layout, x, y);
    // The layout's height minus the visible height, never negative. For example, a 300-high text
    // in a 200-high area gives 100. A one-line field never scrolls.
    return std::max(0.0, layout.size().height - textRect().size.height);
}

double TextEditingView::textOffsetY() const {
    // Clamped on read as well, since the text or the view may have shrunk since the offset was
    // set.
    return std::clamp(m_textOffsetY, 0.0, maxTextOffsetY());
}

void TextEditingView::setTextOffsetY(double offset) {
    m_textOffsetY = std::clamp(offset, 0.0, maxTextOffsetY());
    setNeedsDisplay();
}

void TextEditingView::touchesBegan(const TouchList& touches) {
    Control::touchesBegan(touches);
    m_scrolling = false;
    if (!touches.empty()) {
        // Records where the finger started; m_scrolling starts out false for each touch.
        m_dragY = touches.front()->locationIn(*this).y;
    }
}

void TextEditingView::touchesMoved(const TouchList& touches) {
    Control::touchesMoved(touches);
    if (!multiline() || touches.empty()) {
        return;
    }
    const double y = touches.front()->locationIn(*this).y;
    // Scrolling starts only after the finger has moved at least kScrollSlop from where it started,
    // and only if the text can scroll. After that, every move scrolls.
    if (!m_scrolling && (std::abs(y - m_dragY) < kScrollSlop || maxTextOffsetY() <= 0)) {
        return;
    }
    m_scrolling = true;
    // The text follows the finger: moving down by 10 lowers the offset by 10. Because m_dragY is
    // updated, each later step uses only the new movement.
    setTextOffsetY(textOffsetY() - (y - m_dragY));
    m_dragY = y;
}

void TextEditingView::touchesEnded(const TouchList& touches) {
    // Both are read before Control::touchesEnded runs, so the checks below see the state the touch
    // had.
    const bool wasTracking = isHighlighted();
    const bool wasEditing = m_editing;
    Control::touchesEnded(touches);
    if (m_scrolling) {
        // A drag that scrolled the text is no tap.
        m_scrolling = false;
        return;
    }
    // Only a touch the control was tracking, and that ends inside its bounds, counts as a tap.
    if (!wasTracking || touches.empty()) {
        return;
    }
    const Point at = touches.front()->locationIn(*this);
    if (!bounds().contains(at)) {
        return;
    }
    if (!wasEditing) {
        // The first tap begins editing with the caret at the end, as UIKit's fields do.
        becomeFirstResponder();
        // The tap time is recorded so that a quick second tap can select a word.
        m_lastTapTime = touches.front()->timestamp;
        m_lastTap = at;
        return;
    }
    tapAt(at, touches.front()->timestamp);
}

void TextEditingView::tapAt(Point location, double timestamp) {
    unmarkText();
    text::TextLayout layout;
    double x = 0;
    double y = 0;
    placeLayout(layout, x, y);
    const std::size_t shown = static_cast<std::size_t>(layout.indexAt(location.x - x, location.y - y));
    // An empty text is laid out as the placeholder or a space, so its hit index is forced to 0.
    const std::size_t byte = m_text.empty() ? 0 : textOffset(shown);
    // A double tap is a second tap within kDoubleTapInterval and within 20 points on each axis.
    // Taps at 1.00 and 1.30 make a double tap; a third at 1.50 sees -1 and is a single tap again.
    const bool doubleTap = m_lastTapTime >= 0 && timestamp - m_lastTapTime <= kDoubleTapInterval &&
                           std::abs(location.x - m_lastTap.x) < 20 && std::abs(location.y - m_lastTap.y) < 20;
    m_lastTapTime = doubleTap ? -1 : timestamp;  // a third tap starts over
    m_lastTap = location;
    if (!doubleTap) {
        moveCaret(byte, false);
        return;
    }
    if (m_secure) {
        // Words of a hidden text are not shown: a double tap takes all of it.
        selectAll();
        return;
    }
    int start = 0;
    int end = 0;
    layout.wordAt(static_cast<int>(shown), start, end);
    // When the text is not secure, shown offsets equal text bytes. The anchor goes to the word's
    // start and the caret extends to its end.
    m_anchor = clampToBoundary(m_text, static_cast<std::size_t>(start));
    moveCaret(clampToBoundary(m_text, static_cast<std::size_t>(end)), true);
}

void TextEditingView::restartBlink() {
    stopBlink();
    if (!m_editing) {
        return;
    }
    // The caret is shown at once on every restart. Without a window, it stays shown and no timer
    // is set.
    m_caretOn = true;
    Window* w = window();
    if (!w) {
        return;
    }
    m_blinkTimer.addTimer(w->runLoop(), kCaretBlinkInterval, [alive = weak_from_this(), this] {
        // The weak pointer keeps the callback from touching the view after it has been destroyed.
        if (alive.lock()) {
            m_caretOn = !m_caretOn;
            setNeedsDisplay();
        }
    });
}

void TextEditingView::stopBlink() {
    m_blinkTimer.cancel();
}

void TextEditingView::didBecomeFirstResponder() {
    m_editing = true;
    // Editing always begins with the caret at the end. The action and the delegate notice come
    // after the state is set.
    m_caret = m_text.size();
    m_anchor = m_caret;
    m_markedStart = m_caret;
    restartBlink();
    setNeedsDisplay();
    sendActions(EditingDidBegin);
    didBeginEditing();
}

void TextEditingView::didResignFirstResponder() {
    // The composition is committed first, then the selection collapses to the caret.
    unmarkText();
    m_editing = false;
    m_anchor = m_caret;
    stopBlink();
    setNeedsDisplay();
    sendActions(EditingDidEnd);
    didEndEditing();
}

std::string TextEditingView::displayText() const {
    if (!m_secure) {
        return m_text;
    }
    std::string bullets;
    // Uses one bullet per UTF-16 unit, so "a😀" shows as three bullets (9 bytes).
    for (std::size_t i = 0; i < text::utf16Length(m_text); ++i) {
        bullets += kBullet;
    }
    return bullets;
}

// Secure text shows one three-byte bullet per UTF-16 unit.
std::size_t TextEditingView::shownOffset(std::size_t byte) const {
    // Example with secure "a😀b": byte 5 is 3 units, so shown byte 9. textOffset reverses this: 9 /
    // 3 = 3 units, which is byte 5.
    return m_secure ? 3 * text::utf16Length(m_text.substr(0, byte)) : byte;
}
std::size_t TextEditingView::textOffset(std::size_t shownByte) const {
    return m_secure ? byteOffset(shownByte / 3) : clampToBoundary(m_text, shownByte);
}

Rect TextEditingView::textRect() const {
    // A multi-line text is inset 4 points on every side; a one-line field is inset 6 points at the
    // sides only.
    return bounds().insetBy(multiline() ? 4 : 6, multiline() ? 4 : 0);
}

// Lays out what is shown (the placeholder when empty) and where its top-left corner goes. A line
// wider than a one-line field scrolls left so that the caret stays inside.
void TextEditingView::placeLayout(text::TextLayout& layout, double& x, double& y, bool placeholder) const {
    const Rect area = textRect();
    layout.setFont(m_font);
    layout.setLineSpacing(m_lineSpacing);
    layout.setAlignment(m_alignment);
    if (multiline()) {
        layout.setWidth(area.size.width);
        layout.setLineBreak(text::LineBreak::WordWrap, 0);
    }
    const bool showPlaceholder = placeholder && m_text.empty() && !m_placeholder.empty();
    const std::string shown = showPlaceholder ? m_placeholder : displayText();
    // An empty string is laid out as a space so that there is a line height and a caret position.
    layout.setText(shown.empty() ? std::string(" ") : shown);
    const text::TextSize size = layout.size();
    x = area.origin.x;
    y = area.midY() - size.height / 2;
    if (multiline()) {
        // Uses the same bound as maxTextOffsetY, computed from this layout, so there is no second
        // layout.
        y = area.origin.y - std::clamp(m_textOffsetY, 0.0, std::max(0.0, size.height - area.size.height));
        return;
    }
    // A line that fits gets the area's width so that alignment has room. A longer line is shifted
    // left just enough to keep the caret plus 2 points inside. With an area 200 wide and the caret
    // at x 250, the shift is 52.
    if (size.width <= area.size.width) {
        layout.setWidth(area.size.width);  // room to align in
        return;
    }
    double cx = 0, cy = 0, ch = 0;
    layout.caret(showPlaceholder ? 0 : static_cast<int>(shownOffset(m_caret)), cx, cy, ch);
    x -= std::max(0.0, cx + 2 - area.size.width);
}

void TextEditingView::draw(cairo_t* cairo) {
    text::TextLayout layout;
    double x = 0;
    double y = 0;
    placeLayout(layout, x, y);
    const Rect area = textRect();
    cairo_save(cairo);
    // The clip reaches 1 point left and 2 points right of the text area, so a 2-point caret at
    // either edge is not cut off.
    cairo_rectangle(cairo, area.origin.x - 1, area.origin.y, area.size.width + 3, area.size.height);
    cairo_clip(cairo);
    const bool showPlaceholder = m_text.empty() && !m_placeholder.empty();
    const Color tint = Color::systemBlue();
    // Drawn back to front: the selection (systemBlue at 25% alpha, only while editing with a
    // range), the text, the composition underline, then the caret.
    if (m_editing && m_anchor != m_caret) {
        cairo_set_source_rgba(cairo, tint.r, tint.g, tint.b, 0.25);
        layout.forEachRangeRect(static_cast<int>(shownOffset(selectionStart())),
                                static_cast<int>(shownOffset(selectionEnd())),
                                [&](double rx, double ry, double rw, double rh) {
                                    cairo_rectangle(cairo, x + rx, y + ry, rw, rh);
                                });
        cairo_fill(cairo);
    }
    if (!m_text.empty() || showPlaceholder) {
        const Color c = showPlaceholder ? m_placeholderColor : m_color;
        layout.draw(cairo, x, y, c.r, c.g, c.b, c.a);
    }
    if (m_editing && hasMarkedText() && !showPlaceholder) {
        double x0, y0, h0, x1, y1, h1;
        layout.caret(static_cast<int>(shownOffset(m_markedStart)), x0, y0, h0);
        layout.caret(static_cast<int>(shownOffset(m_markedStart + m_markedLength)), x1, y1, h1);
        cairo_set_source_rgba(cairo, m_color.r, m_color.g, m_color.b, m_color.a);
        cairo_set_line_width(cairo, 1);
        // The underline runs from the caret at the composition's start to the one at its end, half
        // a point above the line bottom.
        cairo_move_to(cairo, x + x0, y + y0 + h0 - 0.5);
        cairo_line_to(cairo, x + x1, y + y1 + h1 - 0.5);
        cairo_stroke(cairo);
    }
    if (isCaretShown()) {
        double cx, cy, ch;
        // With the placeholder showing, the caret sits at the start.
        layout.caret(showPlaceholder ? 0 : static_cast<int>(shownOffset(m_caret)), cx, cy, ch);
        cairo_set_source_rgba(cairo, tint.r, tint.g, tint.b, 1);
        cairo_rectangle(cairo, x + cx, y + cy, 2, ch);
        cairo_fill(cairo);
    }
    cairo_restore(cairo);
}

}  // namespace oskit::ui
