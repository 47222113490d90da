#pragma once

#include <memory>
#include <string>

#include "oskit/gl/Pixels.h"
#include "oskit/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace oskit::ui {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const;
};
struct CairoDeleter {
    void operator()(cairo_t* cairo) const;
};
// Owners of cairo objects.
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// How an image's pixels are turned when it is drawn: Right is a quarter turn clockwise, Left a
// quarter turn anticlockwise, Down a half turn.
enum class ImageOrientation { Up, Down, Left, Right };

// An immutable bitmap (UIImage): a cairo ARGB32 surface and the pixels-per-point it was made for.
// Shared between the views that show it. Cap insets (in points) make it stretchable: when drawn
// larger or smaller the corners keep their size, the edges stretch along one axis and the middle
// along both.
class Image {
public:
    // A PNG file; null when it cannot be read. "name@2x.png" files get scale 2.
    static std::shared_ptr<const Image> fromFile(const std::string& path);
    // Straight-alpha RGBA8 pixels, top row first.
    static std::shared_ptr<const Image> fromPixels(const gl::Image& pixels, double scale = 1.0);
    // A plain colour block of `size` points (placeholders, tests).
    static std::shared_ptr<const Image> filled(Size size, double r, double g, double b, double a);

    explicit Image(CairoSurfacePtr surface, double scale);

    // The same pixels, stretchable by `capInsets`; insets that do not fit the image (negative, or
    // meeting across it) are clamped to it.
    std::shared_ptr<const Image> resizableImage(const EdgeInsets& capInsets) const;
    const EdgeInsets& capInsets() const { return m_capInsets; }
    bool isResizable() const;
    // The pixels redrawn turned by `orientation`, at this image's scale (a Left or Right turn
    // swaps width and height); cap insets turn with them.
    std::shared_ptr<const Image> withOrientation(ImageOrientation orientation) const;

    // Size in points.
    Size size() const;
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return m_surface.get(); }

private:
    Image(std::shared_ptr<cairo_surface_t> surface, double scale, const EdgeInsets& capInsets);

    // Shared with the stretchable copies of this image.
    std::shared_ptr<cairo_surface_t> m_surface;
    double m_scale;
    EdgeInsets m_capInsets;
};

using ImagePtr = std::shared_ptr<const Image>;

// Straight-alpha RGBA8 (top row first) from a premultiplied cairo ARGB32 surface, and back (no
// surface for a size cairo refuses).
gl::Image imageFromSurface(cairo_surface_t* surface);
CairoSurfacePtr surfaceFromImage(const gl::Image& image);

}  // namespace oskit::ui
