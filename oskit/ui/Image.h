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

// An immutable bitmap (UIImage): a cairo ARGB32 surface and the pixels-per-point it was made for.
// Shared between the views that show it.
class Image {
public:
    // A PNG file; null when it cannot be read. "name@2x.png" files get scale 2.
    static std::shared_ptr<const Image> fromFile(const std::string& path);
    // Straight-alpha RGBA8 pixels, top row first.
    static std::shared_ptr<const Image> fromPixels(const gl::Image& pixels, double scale = 1.0);
    // A plain colour block of `size` points (placeholders, tests).
    static std::shared_ptr<const Image> filled(Size size, double r, double g, double b, double a);

    explicit Image(CairoSurfacePtr surface, double scale);

    // Size in points.
    Size size() const;
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return m_surface.get(); }

private:
    CairoSurfacePtr m_surface;
    double m_scale;
};

using ImagePtr = std::shared_ptr<const Image>;

// Straight-alpha RGBA8 (top row first) from a premultiplied cairo ARGB32 surface, and back.
gl::Image imageFromSurface(cairo_surface_t* surface);
CairoSurfacePtr surfaceFromImage(const gl::Image& image);

}  // namespace oskit::ui
