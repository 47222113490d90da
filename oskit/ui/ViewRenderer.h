#pragma once

#include <string>

#include "oskit/gl/Pixels.h"
#include "oskit/ui/Image.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

// Draws view trees with cairo, the way Core Animation composes layers: background, contents, the
// view's own drawing, subviews, then the border; corner radius and clipping; alpha applied to the
// whole subtree; each view placed by its center, anchor point and transform.
class ViewRenderer {
public:
    // Draws `root` and everything in it into `cairo`, whose user space is `root`'s coordinate
    // space (its own placement is not applied). Runs pending layouts first.
    static void render(View& root, cairo_t* cairo);
    // `view`'s tree on a transparent picture of its bounds size × scale, straight alpha.
    static gl::Image renderToImage(View& view, double scale = 1.0);
    static bool writePng(View& view, const std::string& path, double scale = 1.0);
    // `view`'s tree as an image of its bounds size at `scale` pixels per point (snapshotView).
    static ImagePtr snapshot(View& view, double scale);

    // Helpers for views that draw images and rounded shapes.
    static void drawImage(cairo_t* cairo, const Image& image, const Rect& rect, ContentMode mode);
    static void roundedRectPath(cairo_t* cairo, const Rect& rect, double radius,
                                Corners corners = Corner::All);

private:
    static void drawSubtree(View& view, cairo_t* cairo);
    static void drawLayer(View& view, cairo_t* cairo);
    static void drawShadow(View& view, cairo_t* cairo);
};

}  // namespace oskit::ui
