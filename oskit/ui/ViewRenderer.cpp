/*
 * Draws a view tree with cairo. render lays out the root and draws it; drawLayer paints one
 * layer's background, contents, custom drawing, subviews and border; drawSubtree places each
 * subview by its presentation center, transform and anchor point, adding a shadow and group
 * opacity when needed. Images are drawn by content mode, or as nine stretched pieces for resizable
 * images in ScaleToFill. renderToSurface rasterises a view into an ARGB32 surface at a given
 * scale, and the image, snapshot and PNG outputs all build on it. Subviews are drawn from
 * presentation values, so animations in flight appear where they currently are.
 */
#include "oskit/ui/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "oskit/app/Png.h"

namespace oskit::ui {

namespace {

void setColor(cairo_t* cairo, const Color& c) {
    cairo_set_source_rgba(cairo, c.r, c.g, c.b, c.a);
}

}  // namespace

void ViewRenderer::roundedRectPath(cairo_t* cairo, const Rect& rect, double radius, Corners corners) {
    // The radius is capped at half the shorter side, so a 100 by 40 rect with radius 30 uses 20. A
    // zero radius or an empty corner mask gives a plain rectangle; otherwise the path runs
    // clockwise from the top right, and a corner left out of the mask gets radius 0, so its arc
    // sits at the corner point itself.
    const double r = std::min({radius, rect.size.width / 2, rect.size.height / 2});
    if (r <= 0 || corners == 0) {
        cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        return;
    }
    const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    auto radiusAt = [&](Corners corner) { return (corners & corner) ? r : 0.0; };
    // A new sub-path keeps the first arc from being joined to an earlier path by a line.
    cairo_new_sub_path(cairo);
    const double tr = radiusAt(Corner::TopRight), br = radiusAt(Corner::BottomRight);
    const double bl = radiusAt(Corner::BottomLeft), tl = radiusAt(Corner::TopLeft);
    cairo_arc(cairo, x1 - tr, y0 + tr, tr, -M_PI / 2, 0);
    cairo_arc(cairo, x1 - br, y1 - br, br, 0, M_PI / 2);
    cairo_arc(cairo, x0 + bl, y1 - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cairo, x0 + tl, y0 + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

// A soft shadow: the layer's shape stacked a few times, each larger and fainter.
void ViewRenderer::drawShadow(View& view, cairo_t* cairo) {
    const Rect b = view.presentationBounds();
    const Size offset = view.shadowOffset();
    const Color& c = view.shadowColor();
    const double radius = view.shadowRadius();
    // There is one ring per point of blur radius, and at least one. Rings go from largest to
    // smallest, each at the shadow's alpha divided by steps plus one, so the overlaps darken
    // toward the middle. For example, radius 3 gives three rings grown by 3, 2 and 1, each at a
    // quarter of the opacity.
    const int steps = std::max(1, static_cast<int>(std::ceil(radius)));
    cairo_save(cairo);
    for (int i = steps; i >= 1; --i) {
        const double grow = radius * i / steps;
        // The origin is the shadow offset in the layer's own coordinates, where its top-left is
        // 0,0.
        const Rect r(offset.width - grow, offset.height - grow, b.size.width + 2 * grow,
                     b.size.height + 2 * grow);
        roundedRectPath(cairo, r, view.cornerRadius() + grow, view.maskedCorners());
        cairo_set_source_rgba(cairo, c.r, c.g, c.b, c.a * view.shadowOpacity() / (steps + 1));
        cairo_fill(cairo);
    }
    cairo_restore(cairo);
}

namespace {

// Draws the pixel rectangle `from` of `image` stretched over `to`; the piece's own edge pixels hold
// up to its border, so neighbouring pieces do not bleed into each other.
void drawPiece(cairo_t* cairo, const Image& image, const Rect& from, const Rect& to) {
    // Empty source or destination pieces are skipped, since the scale below would otherwise divide
    // by zero.
    if (from.size.width <= 0 || from.size.height <= 0 || to.size.width <= 0 || to.size.height <= 0) {
        return;
    }
    // The sub-surface reads the image's pixels in place. PAD extend repeats its edge pixels past
    // its border, and the clip keeps that padding inside the destination.
    CairoSurfacePtr piece(cairo_surface_create_for_rectangle(image.surface(), from.origin.x, from.origin.y,
                                                             from.size.width, from.size.height));
    cairo_save(cairo);
    cairo_rectangle(cairo, to.origin.x, to.origin.y, to.size.width, to.size.height);
    cairo_clip(cairo);
    cairo_translate(cairo, to.origin.x, to.origin.y);
    cairo_scale(cairo, to.size.width / from.size.width, to.size.height / from.size.height);
    cairo_set_source_surface(cairo, piece.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

// A stretchable image over `rect`: corners at their own size, edges stretched along them, the
// middle both ways. A rectangle smaller than the two caps shrinks the caps in proportion.
void drawStretched(cairo_t* cairo, const Image& image, const Rect& rect) {
    const EdgeInsets& caps = image.capInsets();
    // Both caps shrink by the same factor when together they exceed the room: caps of 10 and 30 in
    // a width of 20 become 5 and 15.
    auto fit = [](double first, double second, double room) {
        const double sum = first + second;
        const double shrink = sum > room && sum > 0 ? room / sum : 1.0;
        return std::pair{first * shrink, second * shrink};
    };
    const auto [left, right] = fit(caps.left, caps.right, rect.size.width);
    const auto [top, bottom] = fit(caps.top, caps.bottom, rect.size.height);
    // Column and row edges: in the image's pixels and on the rectangle.
    const double s = image.scale();
    const double pw = image.pixelWidth(), ph = image.pixelHeight();
    // Pixel edges are the cap insets in points times the image scale, rounded; the destination
    // edges use the fitted caps in points.
    double fromX[] = {0, std::round(caps.left * s), pw - std::round(caps.right * s), pw};
    double fromY[] = {0, std::round(caps.top * s), ph - std::round(caps.bottom * s), ph};
    // Caps that meet leave no middle: the pixel line where they meet stretches instead.
    for (double* edges : {fromX, fromY}) {
        // For example, a 10-pixel-wide image with caps of 6 each gives edges 6 and 4. The middle
        // becomes the single column from 6 to 7 (edges[1] is clamped to at most 9), and the right
        // piece runs from 7 to 10.
        if (edges[2] <= edges[1]) {
            edges[1] = std::clamp(edges[1], 0.0, edges[3] - 1);
            edges[2] = edges[1] + 1;
        }
    }
    const double toX[] = {rect.minX(), rect.minX() + left, rect.maxX() - right, rect.maxX()};
    const double toY[] = {rect.minY(), rect.minY() + top, rect.maxY() - bottom, rect.maxY()};
    // Nine pieces are drawn row by row; a zero cap yields zero-sized pieces, which drawPiece
    // skips.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            drawPiece(cairo, image,
                      Rect(fromX[column], fromY[row], fromX[column + 1] - fromX[column], fromY[row + 1] - fromY[row]),
                      Rect(toX[column], toY[row], toX[column + 1] - toX[column], toY[row + 1] - toY[row]));
        }
    }
}

}  // namespace

void ViewRenderer::drawImage(cairo_t* cairo, const Image& image, const Rect& rect, ContentMode mode) {
    const Size natural = image.size();
    // Nothing is drawn for an image without a size or for an empty rectangle.
    if (natural.width <= 0 || natural.height <= 0 || rect.isEmpty()) {
        return;
    }
    // The nine-piece stretch applies only in ScaleToFill; other modes scale a resizable image as a
    // whole.
    if (image.isResizable() && mode == ContentMode::ScaleToFill) {
        drawStretched(cairo, image, rect);
        return;
    }
    // sx and sy start as the fill scales. Fit takes the smaller so the whole image shows, fill
    // takes the larger so it covers and the clip crops, and center keeps the point size. A 100 by
    // 50 image in a 200 by 200 rect is drawn 200 by 100 with fit and 400 by 200 with fill.
    double sx = rect.size.width / natural.width;
    double sy = rect.size.height / natural.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
            break;
        case ContentMode::ScaleAspectFit:
            sx = sy = std::min(sx, sy);
            break;
        case ContentMode::ScaleAspectFill:
            sx = sy = std::max(sx, sy);
            break;
        case ContentMode::Center:
            sx = sy = 1;
            break;
    }
    const double width = natural.width * sx;
    const double height = natural.height * sy;
    cairo_save(cairo);
    cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cairo);
    // The image is centred on the rectangle, and the scale maps its pixels straight to the
    // computed point size.
    cairo_translate(cairo, rect.midX() - width / 2, rect.midY() - height / 2);
    cairo_scale(cairo, width / image.pixelWidth(), height / image.pixelHeight());
    // Within the image's own area the edge pixels hold up to its border (a stretched one-point
    // colour image fills its rectangle evenly instead of fading out towards the edges).
    cairo_rectangle(cairo, 0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_clip(cairo);
    cairo_set_source_surface(cairo, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

void ViewRenderer::render(View& root, cairo_t* cairo) {
    // Layout runs first so that frames are current. The root's own center, transform, alpha and
    // shadow are not applied; only its bounds origin shifts the drawing.
    root.layoutIfNeeded();
    cairo_save(cairo);
    cairo_translate(cairo, root.bounds().origin.x, root.bounds().origin.y);
    drawLayer(root, cairo);
    cairo_restore(cairo);
}

void ViewRenderer::drawSubtree(View& view, cairo_t* cairo) {
    const double alpha = view.presentationAlpha();
    // Hidden views and nearly transparent ones (alpha under 0.01) are skipped together with all
    // their subviews.
    if (view.isHidden() || alpha < 0.01) {
        return;
    }
    cairo_save(cairo);
    const Size size = view.presentationBounds().size;
    const AffineTransform t = view.presentationTransform();
    const Point center = view.presentationCenter();
    // The layer is placed so its anchor point lands on its center in the parent's space, with the
    // transform applied about that point. With anchor 0.5, 0.5, a 100 by 40 view centred at 50,20
    // has its top-left at 0,0.
    cairo_translate(cairo, center.x, center.y);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cairo, &matrix);
    cairo_translate(cairo, -view.anchorPoint().x * size.width, -view.anchorPoint().y * size.height);
    // The shadow is drawn outside the group below, so the view's alpha does not fade it.
    if (view.shadowOpacity() > 0) {
        drawShadow(view, cairo);
    }
    // With partial alpha, the layer and its subviews are drawn into a group first, so overlapping
    // subviews fade as one image rather than each on its own.
    const bool group = alpha < 1;
    if (group) {
        cairo_push_group(cairo);
    }
    drawLayer(view, cairo);
    if (group) {
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, alpha);
    }
    cairo_restore(cairo);
}

// Draws with the layer's top-left corner at the origin of the user space.
void ViewRenderer::drawLayer(View& view, cairo_t* cairo) {
    const Rect bounds = view.presentationBounds();
    const Rect layerRect(0, 0, bounds.size.width, bounds.size.height);
    const Color background = view.presentationBackgroundColor();
    cairo_save(cairo);
    if (view.asGLContent()) {
        // GL draws this rectangle under the layer: nothing of the layer below may cover it.
        cairo_save(cairo);
        cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cairo, 0, 0, layerRect.size.width, layerRect.size.height);
        cairo_fill(cairo);
        cairo_restore(cairo);
    }
    if (!background.isClear()) {
        // The background and the clip use the same rounded path, so clipsToBounds also rounds the
        // contents and subviews.
        roundedRectPath(cairo, layerRect, view.cornerRadius(), view.maskedCorners());
        setColor(cairo, background);
        cairo_fill(cairo);
    }
    if (view.clipsToBounds()) {
        roundedRectPath(cairo, layerRect, view.cornerRadius(), view.maskedCorners());
        cairo_clip(cairo);
    }
    if (view.contents()) {
        drawImage(cairo, *view.contents(), layerRect, view.contentMode());
    }
    // This makes custom drawing and subviews use bounds coordinates: with a bounds origin of
    // 0,100, content at y 100 appears at the layer's top.
    cairo_translate(cairo, -bounds.origin.x, -bounds.origin.y);
    view.draw(cairo);
    for (const ViewPtr& subview : view.subviews()) {
        drawSubtree(*subview, cairo);
    }
    // Restoring before the border removes the clip and the bounds translation, so the border is
    // drawn over everything, in layer coordinates.
    cairo_restore(cairo);
    if (view.borderWidth() > 0 && !view.borderColor().isClear()) {
        // The stroke is centred on a rect inset by half the width so it stays inside the layer,
        // with the radius reduced to match: width 2 and radius 10 stroke a path inset by 1 with
        // radius 9.
        const double w = view.borderWidth();
        cairo_save(cairo);
        roundedRectPath(cairo, layerRect.insetBy(w / 2, w / 2), std::max(0.0, view.cornerRadius() - w / 2),
                        view.maskedCorners());
        cairo_set_line_width(cairo, w);
        setColor(cairo, view.borderColor());
        cairo_stroke(cairo);
        cairo_restore(cairo);
    }
}

namespace {

CairoSurfacePtr renderToSurface(View& view, double scale) {
    // Pixel size is the bounds times the scale, rounded, with a minimum of 1 by 1.
    const int width = std::max(1, static_cast<int>(std::lround(view.bounds().size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(view.bounds().size.height * scale)));
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        // The context is destroyed at the end of this block, before the surface is flushed and
        // returned.
        CairoPtr cairo(cairo_create(surface.get()));
        cairo_scale(cairo.get(), scale, scale);
        ViewRenderer::render(view, cairo.get());
    }
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace

gl::Image ViewRenderer::renderToImage(View& view, double scale) {
    return imageFromSurface(renderToSurface(view, scale).get());
}

ImagePtr ViewRenderer::snapshot(View& view, double scale) {
    // The rendered surface is wrapped together with the scale it was drawn at.
    return std::make_shared<const Image>(renderToSurface(view, scale), scale);
}

bool ViewRenderer::writePng(View& view, const std::string& path, double scale) {
    // Returns whatever the PNG writer reports.
    return oskit::writePng(path, renderToImage(view, scale));
}

}  // namespace oskit::ui
