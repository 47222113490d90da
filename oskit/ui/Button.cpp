/*
 * Draws a button from four per-state tables: titles, title colours, images and background images.
 * Each table is keyed by a control-state bit mask and read through the shared fallback in lookup.
 * Setters write a table entry or a style field and then only mark the view for redisplay. Sizes
 * and rectangles are not stored but worked out on each call. titleSize measures the current title
 * with a TextLayout, and imageRect and titleRect both centre the image-then-title pair in the
 * content rectangle before applying their own insets. draw paints the background, then the image,
 * then the title, so each later one lies on top.
 */
#include "oskit/ui/Button.h"

#include <cairo.h>

#include <cmath>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

namespace {

// How much white a disabled button's borrowed pictures take on.
constexpr double kDisabledLightening = 0.45;

}  // namespace

// Tries the exact mask first, then each single bit the mask contains in the order Disabled,
// Highlighted, Selected, then Normal, then the caller's fallback.
template <class T>
T Button::lookup(const std::map<std::uint32_t, T>& table, std::uint32_t state, T fallback) {
    if (auto it = table.find(state); it != table.end()) {
        return it->second;
    }
    // Disabled or highlighted while selected falls back to the single state, then to Normal.
    for (std::uint32_t single :
         {static_cast<std::uint32_t>(Disabled), static_cast<std::uint32_t>(Highlighted),
          static_cast<std::uint32_t>(Selected)}) {
        // Example: Disabled|Selected with entries only for Selected and Normal misses the exact
        // key and Disabled, then returns the Selected entry; had a Disabled entry existed it would
        // win, being tried first.
        if (state & single) {
            if (auto it = table.find(single); it != table.end()) {
                return it->second;
            }
        }
    }
    // Normal is the last stored entry tried; without it the fallback decides, an empty string for
    // titles and white for title colours.
    if (auto it = table.find(Normal); it != table.end()) {
        return it->second;
    }
    return fallback;
}

void Button::setTitle(std::string title, std::uint32_t state) {
    // Replaces only the entry for exactly this mask; entries for other masks, and how lookup falls
    // back to them, are unchanged.
    m_titles[state] = std::move(title);
    setNeedsDisplay();
}
void Button::setTitleColor(const Color& color, std::uint32_t state) {
    m_titleColors[state] = color;
    setNeedsDisplay();
}
void Button::setImage(ImagePtr image, std::uint32_t state) {
    m_images[state] = std::move(image);
    setNeedsDisplay();
}
void Button::setBackgroundImage(ImagePtr image, std::uint32_t state) {
    m_backgrounds[state] = std::move(image);
    setNeedsDisplay();
}
std::string Button::title(std::uint32_t state) const {
    return lookup(m_titles, state, std::string());
}
Color Button::titleColor(std::uint32_t state) const {
    return lookup(m_titleColors, state, Color::white());
}
ImagePtr Button::image(std::uint32_t state) const {
    return lookup(m_images, state, ImagePtr());
}
ImagePtr Button::backgroundImage(std::uint32_t state) const {
    return lookup(m_backgrounds, state, ImagePtr());
}

void Button::setFont(const text::Font& font) {
    m_font = font;
    setNeedsDisplay();
}
void Button::setAdjustsImageWhenDisabled(bool adjusts) {
    m_adjustsImageWhenDisabled = adjusts;
    setNeedsDisplay();
}
void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    m_contentInsets = insets;
    setNeedsDisplay();
}
void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    m_titleInsets = insets;
    setNeedsDisplay();
}
void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    m_imageInsets = insets;
    setNeedsDisplay();
}

Size Button::titleSize() const {
    const std::string t = currentTitle();
    // An empty title measures as zero, which makes titleRect empty and draw skip the text.
    if (t.empty()) {
        return {};
    }
    text::TextLayout layout;
    layout.setFont(m_font);
    layout.setText(t);
    const text::TextSize s = layout.size();
    // Rounded up to whole units, e.g. 42.3 x 17.9 becomes 43 x 18.
    return {std::ceil(s.width), std::ceil(s.height)};
}

// The proposed size is ignored. Image and title sit side by side with no gap: title 60x18, image
// 20x20 and insets of 4 all round give 88 x 28.
Size Button::sizeThatFits(Size) const {
    const Size title = titleSize();
    const ImagePtr img = image(state());
    const Size imageSize = img ? img->size() : Size{};
    return {title.width + imageSize.width + m_contentInsets.left + m_contentInsets.right,
            std::max(title.height, imageSize.height) + m_contentInsets.top + m_contentInsets.bottom};
}

namespace {

// Grows or shrinks `rect` by `insets` and centres `size` in the result (UIKit's edge insets).
Rect placeByInsets(const Rect& rect, const EdgeInsets& insets, Size size) {
    const Rect area = insetRect(rect, insets);
    // The size is clamped to the room the insets leave, and to zero when they leave none, so the
    // result is never a negative rectangle.
    const double w = std::min(size.width, std::max(0.0, area.size.width));
    const double h = std::min(size.height, std::max(0.0, area.size.height));
    return Rect(area.midX() - w / 2, area.midY() - h / 2, w, h);
}

}  // namespace

Rect Button::imageRect() const {
    const ImagePtr img = image(state());
    if (!img) {
        return {};
    }
    const Rect content = insetRect(bounds(), m_contentInsets);
    const Size imageSize = img->size();
    const Size title = titleSize();
    // Starts the image so that image and title together are centred: content midX 50, image 20
    // wide and title 60 give x = 10, and the title then starts at 30.
    const double x = content.midX() - (imageSize.width + title.width) / 2;
    // Unlike the title, the image goes through placeByInsets and so can shrink when its insets
    // leave too little room.
    return placeByInsets(Rect(x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height),
                         m_imageInsets, imageSize);
}

Rect Button::titleRect() const {
    const Size title = titleSize();
    // A zero-width title yields an empty rect, which draw takes as the sign to skip the text.
    if (title.width <= 0) {
        return {};
    }
    const Rect content = insetRect(bounds(), m_contentInsets);
    const ImagePtr img = image(state());
    const double imageWidth = img ? img->size().width : 0;
    // Same centring as imageRect, shifted by the image width so the title starts where the image
    // ends; with no image the title alone is centred.
    const double x = content.midX() - (imageWidth + title.width) / 2 + imageWidth;
    // A title keeps its own size: UIKit lets it run over a rectangle too small for it.
    const Rect area =
        insetRect(Rect(x, content.midY() - title.height / 2, title.width, title.height), m_titleInsets);
    return Rect(area.midX() - title.width / 2, area.midY() - title.height / 2, title.width, title.height);
}

void Button::drawStateImage(cairo_t* cairo, const Image& image, const Rect& rect, ContentMode mode,
                            bool lighten) {
    if (!lighten) {
        ViewRenderer::drawImage(cairo, image, rect, mode);
        return;
    }
    // White laid over the image's own pixels only: the picture fades, its outline stays.
    cairo_push_group(cairo);
    ViewRenderer::drawImage(cairo, image, rect, mode);
    cairo_set_operator(cairo, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cairo, 1, 1, 1, kDisabledLightening);
    cairo_paint(cairo);
    // Popping the group restores the graphics state saved when it was pushed, so the ATOP operator
    // does not apply to this final paint.
    cairo_pop_group_to_source(cairo);
    cairo_paint(cairo);
}

void Button::draw(cairo_t* cairo) {
    const std::uint32_t s = state();
    // The disabled look needs both the Disabled bit and adjustsImageWhenDisabled.
    const bool disabled = (s & Disabled) && m_adjustsImageWhenDisabled;
    if (const ImagePtr background = backgroundImage(s)) {
        drawStateImage(cairo, *background, bounds(), ContentMode::ScaleToFill,
                       disabled && !m_backgrounds.count(s) && !m_backgrounds.count(Disabled));
    }
    if (const ImagePtr img = image(s)) {
        drawStateImage(cairo, *img, imageRect(), ContentMode::ScaleToFill,
                       disabled && !m_images.count(s) && !m_images.count(Disabled));
    }
    const Rect title = titleRect();
    if (title.size.width > 0) {
        Color color = titleColor(s);
        // Only an entry keyed exactly Highlighted stops the halving: opaque white becomes alpha
        // 0.5.
        if ((s & Highlighted) && !m_titleColors.count(Highlighted)) {
            color = color.withAlpha(color.a * 0.5);  // the default pressed look
        }
        // Laid out again with the same font and text that titleSize measured, so it matches the
        // rectangle computed from that size.
        text::TextLayout layout;
        layout.setFont(m_font);
        layout.setText(currentTitle());
        layout.draw(cairo, title.origin.x, title.origin.y, color.r, color.g, color.b, color.a);
    }
}

}  // namespace oskit::ui
