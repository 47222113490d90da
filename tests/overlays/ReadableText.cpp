#include "tests/overlays/ReadableText.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "oskit/gl/Pixels.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Image.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/ViewRenderer.h"

namespace readabletext {

namespace {

using oskit::ui::Color;
using oskit::ui::Rect;
using oskit::ui::View;

// Two pixels a point, as the screens' pictures are drawn.
constexpr double kScale = 2;
// A pixel is a glyph's when the text covers at least this much of it.
constexpr double kGlyphCoverage = 0.6;

double linear(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Color& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The text colour of a label or a button's current title, and a way to change it for a drawing.
struct TextColour {
    std::function<Color()> get;
    std::function<void(const Color&)> set;
};

bool textColour(View& view, TextColour& out) {
    if (auto* label = dynamic_cast<oskit::ui::Label*>(&view)) {
        out = {[label] { return label->textColor(); }, [label](const Color& c) { label->setTextColor(c); }};
        return true;
    }
    if (auto* button = dynamic_cast<oskit::ui::Button*>(&view)) {
        out = {[button] { return button->titleColor(button->state()); },
               [button](const Color& c) { button->setTitleColor(c, button->state()); }};
        return true;
    }
    return false;
}

Rect intersection(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// The part of `view` that the views clipping it and `root`'s bounds leave, in `root`'s space.
Rect visibleRect(const View& view, const View& root) {
    Rect shown = intersection(view.convertRect(view.bounds(), &root), root.bounds());
    for (const View* up = view.superview(); up != nullptr && up != &root && !shown.isEmpty();
         up = up->superview()) {
        if (up->clipsToBounds()) {
            shown = intersection(shown, up->convertRect(up->bounds(), &root));
        }
    }
    return shown;
}

// Whether a scrolling list cuts `view` off: the player scrolls such a text in before reading it.
bool scrolledPartlyOut(const View& view, const View& root) {
    const Rect frame = view.convertRect(view.bounds(), &root);
    for (const View* up = view.superview(); up != nullptr && up != &root; up = up->superview()) {
        if (dynamic_cast<const oskit::ui::ScrollView*>(up) == nullptr) {
            continue;
        }
        const Rect port = up->convertRect(up->bounds(), &root);
        if (frame.minX() < port.minX() - 0.5 || frame.maxX() > port.maxX() + 0.5 ||
            frame.minY() < port.minY() - 0.5 || frame.maxY() > port.maxY() + 0.5) {
            return true;
        }
    }
    return false;
}

// `root` drawn into `area` (in its space) at two pixels a point.
oskit::gl::Image renderArea(View& root, const Rect& area) {
    const int width = std::max(1, static_cast<int>(std::ceil(area.size.width * kScale)));
    const int height = std::max(1, static_cast<int>(std::ceil(area.size.height * kScale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, kScale, kScale);
    cairo_translate(cairo, -area.origin.x, -area.origin.y);
    oskit::ui::ViewRenderer::render(root, cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    oskit::gl::Image image = oskit::ui::imageFromSurface(surface);
    cairo_surface_destroy(surface);
    return image;
}

// How much of each pixel the text covers: the text drawn black and then white over the same
// things; the difference is the coverage. Pixels are weighed by their opacity, so a faint edge on
// a transparent picture counts as little as it shows.
std::vector<double> coverage(const oskit::gl::Image& black, const oskit::gl::Image& white) {
    std::vector<double> covered(static_cast<std::size_t>(black.width) * black.height, 0);
    for (std::size_t i = 0; i < covered.size(); ++i) {
        double sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            sum += std::abs(white.rgba[i * 4 + c] * white.rgba[i * 4 + 3] -
                            black.rgba[i * 4 + c] * black.rgba[i * 4 + 3]);
        }
        covered[i] = sum / (3 * 255.0 * 255.0);
    }
    return covered;
}

std::size_t glyphPixels(const std::vector<double>& covered) {
    return static_cast<std::size_t>(
        std::count_if(covered.begin(), covered.end(), [](double c) { return c >= kGlyphCoverage; }));
}

Color pixelColour(const oskit::gl::Image& image, std::size_t i) {
    return {image.rgba[i * 4] / 255.0, image.rgba[i * 4 + 1] / 255.0, image.rgba[i * 4 + 2] / 255.0, 1};
}

Color over(const Color& top, const Color& under) {
    const double a = std::clamp(top.a, 0.0, 1.0);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

Reading read(View& view, View& root, const TextColour& colour, const Rect& shown) {
    Reading reading;
    reading.text = view.text();
    reading.frame = view.convertRect(view.bounds(), &root);
    Color own = colour.get();

    colour.set(Color::black());
    const oskit::gl::Image black = renderArea(root, shown);
    const oskit::gl::Image aloneBlack = oskit::ui::ViewRenderer::renderToImage(view, kScale);
    colour.set(Color::white());
    const oskit::gl::Image white = renderArea(root, shown);
    const oskit::gl::Image aloneWhite = oskit::ui::ViewRenderer::renderToImage(view, kScale);
    colour.set(Color::clear());
    const oskit::gl::Image under = renderArea(root, shown);
    colour.set(own);
    // A half-transparent view lets what lies under it through its text too.
    for (const View* v = &view; v != nullptr && v != &root; v = v->superview()) {
        own.a *= v->presentationAlpha();
    }

    const std::vector<double> covered = coverage(black, white);
    std::vector<double> contrasts;
    for (std::size_t i = 0; i < covered.size(); ++i) {
        if (covered[i] >= kGlyphCoverage) {
            const Color background = pixelColour(under, i);
            contrasts.push_back(contrastRatio(over(own, background), background));
        }
    }
    const std::size_t alone = glyphPixels(coverage(aloneBlack, aloneWhite));
    reading.shown = alone == 0 ? 0 : std::min(1.0, static_cast<double>(contrasts.size()) / alone);
    if (!contrasts.empty()) {
        const auto tenth = contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() / 10);
        std::nth_element(contrasts.begin(), tenth, contrasts.end());
        reading.contrast = *tenth;
    }
    return reading;
}

bool showsText(const View& view) {
    const std::string text = view.text();
    return text.find_first_not_of(" \t\n") != std::string::npos;
}

void walk(View& view, View& root, const View* only, std::vector<Reading>& readings) {
    if (view.isHidden() || view.presentationAlpha() <= 0.01) {
        return;
    }
    TextColour colour;
    const bool wanted = only == nullptr || &view == only || view.isDescendantOf(*only);
    if (wanted && showsText(view) && textColour(view, colour) && !colour.get().isClear()) {
        const Rect shown = visibleRect(view, root);
        if (!shown.isEmpty() && !scrolledPartlyOut(view, root)) {
            readings.push_back(read(view, root, colour, shown));
        }
    }
    // A copy: nothing here changes the tree, but a drawing may run a pending layout.
    const std::vector<std::shared_ptr<View>> subviews = view.subviews();
    for (const auto& subview : subviews) {
        walk(*subview, root, only, readings);
    }
}

}  // namespace

double contrastRatio(const Color& a, const Color& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<Reading> readTexts(View& root, const View* only) {
    root.layoutIfNeeded();
    std::vector<Reading> readings;
    walk(root, root, only, readings);
    return readings;
}

std::string unreadable(const std::vector<Reading>& readings, double minimum, double minimumShown) {
    std::ostringstream lines;
    for (const Reading& r : readings) {
        if (r.contrast < minimum || r.shown < minimumShown) {
            lines << "\"" << r.text << "\" at (" << r.frame.origin.x << ", " << r.frame.origin.y
                  << "): contrast " << std::round(r.contrast * 100) / 100 << ", shown "
                  << std::round(r.shown * 100) / 100 << "\n";
        }
    }
    return lines.str();
}

}  // namespace readabletext
