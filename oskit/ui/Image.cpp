/*
 * Cairo-backed image handling: the owners' deleters, Image construction from PNG files, raw pixels
 * or a plain colour, and derived images that share or redraw the surface. Resizable copies share
 * the same surface and differ only in cap insets, while turned copies paint the pixels into a new
 * surface and turn the insets to match. Two free functions convert between cairo's premultiplied
 * ARGB32 and straight-alpha RGBA8 rows, used by fromPixels and by callers reading drawn surfaces
 * back.
 */
#include "oskit/ui/Image.h"

#include <cairo.h>

#include <algorithm>
#include <numbers>
#include <cstring>

namespace oskit::ui {

void CairoSurfaceDeleter::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}
void CairoDeleter::operator()(cairo_t* cairo) const {
    cairo_destroy(cairo);
}

Image::Image(CairoSurfacePtr surface, double scale)
    : m_surface(surface.release(), CairoSurfaceDeleter()), m_scale(scale > 0 ? scale : 1) {}

Image::Image(std::shared_ptr<cairo_surface_t> surface, double scale, const EdgeInsets& capInsets)
    : m_surface(std::move(surface)), m_scale(scale), m_capInsets(capInsets) {}

std::shared_ptr<const Image> Image::resizableImage(const EdgeInsets& capInsets) const {
    const Size natural = size();
    // Clamps each inset to [0, limit], with a negative limit read as 0. Example for a
    // 20-point-wide image: left 15 stays 15, and right 10 is cut to the 5 points left over.
    auto within = [](double value, double limit) { return std::clamp(value, 0.0, std::max(0.0, limit)); };
    EdgeInsets insets;
    insets.left = within(capInsets.left, natural.width);
    insets.right = within(capInsets.right, natural.width - insets.left);
    insets.top = within(capInsets.top, natural.height);
    insets.bottom = within(capInsets.bottom, natural.height - insets.top);
    // Built on m_surface itself, so no pixels are copied.
    return std::shared_ptr<const Image>(new Image(m_surface, m_scale, insets));
}

bool Image::isResizable() const {
    // Any nonzero inset makes the image resizable.
    return m_capInsets != EdgeInsets{};
}

std::shared_ptr<const Image> Image::withOrientation(ImageOrientation orientation) const {
    const int width = pixelWidth();
    const int height = pixelHeight();
    const bool quarter = orientation == ImageOrientation::Left || orientation == ImageOrientation::Right;
    const int outWidth = quarter ? height : width;
    const int outHeight = quarter ? width : height;
    // A new, cleared surface of the turned size; the source is painted into it below.
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outWidth, outHeight));
    EdgeInsets insets = m_capInsets;
    {
        CairoPtr cairo(cairo_create(surface.get()));
        // Maps the source's pixel grid onto the turned one; whole-pixel turns copy pixels exactly.
        switch (orientation) {
            case ImageOrientation::Up:
                break;
            case ImageOrientation::Down:
                // A half turn: source pixel (x, y) lands at (width − x, height − y), and each
                // inset swaps with the opposite one.
                cairo_translate(cairo.get(), width, height);
                cairo_rotate(cairo.get(), std::numbers::pi);
                insets = {m_capInsets.bottom, m_capInsets.right, m_capInsets.top, m_capInsets.left};
                break;
            case ImageOrientation::Right:
                // Rotating by π/2 then translating maps (x, y) to (height − y, x), a clockwise
                // quarter turn: the old left edge becomes the top, the old bottom the left.
                cairo_translate(cairo.get(), height, 0);
                cairo_rotate(cairo.get(), std::numbers::pi / 2);
                insets = {m_capInsets.left, m_capInsets.bottom, m_capInsets.right, m_capInsets.top};
                break;
            case ImageOrientation::Left:
                // Maps (x, y) to (y, width − x), an anticlockwise quarter turn: the old right edge
                // becomes the top, the old top the left.
                cairo_translate(cairo.get(), 0, width);
                cairo_rotate(cairo.get(), -std::numbers::pi / 2);
                insets = {m_capInsets.right, m_capInsets.top, m_capInsets.left, m_capInsets.bottom};
                break;
        }
        cairo_set_source_surface(cairo.get(), m_surface.get(), 0, 0);
        // Nearest filtering and the SOURCE operator copy each pixel, alpha included, without
        // interpolation or blending.
        cairo_pattern_set_filter(cairo_get_source(cairo.get()), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cairo.get());
    }
    // Flushes so the pixels written through the context are complete before the surface is shared.
    cairo_surface_flush(surface.get());
    return std::shared_ptr<const Image>(
        new Image(std::shared_ptr<cairo_surface_t>(surface.release(), CairoSurfaceDeleter()), m_scale, insets));
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path) {
    CairoSurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    double scale = 1;
    if (path.find("@3x.") != std::string::npos) {
        scale = 3;
    } else if (path.find("@2x.") != std::string::npos) {
        scale = 2;
    }
    return std::make_shared<const Image>(std::move(surface), scale);
}

std::shared_ptr<const Image> Image::fromPixels(const gl::Image& pixels, double scale) {
    // An empty pixel set, or a size cairo refuses, gives no image.
    if (pixels.empty()) {
        return nullptr;
    }
    CairoSurfacePtr surface = surfaceFromImage(pixels);
    if (!surface) {
        return nullptr;
    }
    return std::make_shared<const Image>(std::move(surface), scale);
}

std::shared_ptr<const Image> Image::filled(Size size, double r, double g, double b, double a) {
    // Rounds to whole pixels with at least one: 10.4 points gives 10, 10.5 gives 11 and 0 gives 1.
    // The scale is always 1.
    const int width = std::max(1, static_cast<int>(size.width + 0.5));
    const int height = std::max(1, static_cast<int>(size.height + 0.5));
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    CairoPtr cairo(cairo_create(surface.get()));
    cairo_set_source_rgba(cairo.get(), r, g, b, a);
    cairo_paint(cairo.get());
    cairo_surface_flush(surface.get());
    return std::make_shared<const Image>(std::move(surface), 1.0);
}

Size Image::size() const {
    return {pixelWidth() / m_scale, pixelHeight() / m_scale};
}
int Image::pixelWidth() const {
    return cairo_image_surface_get_width(m_surface.get());
}
int Image::pixelHeight() const {
    return cairo_image_surface_get_height(m_surface.get());
}

gl::Image imageFromSurface(cairo_surface_t* surface) {
    // Flushes so any pending cairo drawing is in memory before the bytes are read.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    gl::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows are addressed by cairo's stride, which may be larger than width × 4.
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint8_t* out = image.row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = source[x];
            // Each pixel is read as one native-endian 32-bit word, alpha in the top byte, which is
            // how cairo lays out ARGB32.
            const unsigned a = argb >> 24;
            unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            // Undoes premultiplication with rounding: a = 128, r = 64 gives (64·255 + 64) / 128 =
            // 128. Fully transparent and fully opaque pixels keep their stored values.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            // Clamps in case a stored channel exceeds its alpha, which would otherwise divide to
            // more than 255.
            out[x * 4 + 0] = static_cast<std::uint8_t>(std::min(r, 255u));
            out[x * 4 + 1] = static_cast<std::uint8_t>(std::min(g, 255u));
            out[x * 4 + 2] = static_cast<std::uint8_t>(std::min(b, 255u));
            out[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

CairoSurfacePtr surfaceFromImage(const gl::Image& image) {
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    // Cairo refuses a side past 32767 pixels (a long thin picture within the pixel budget has one)
    // with a surface in an error state that has no pixels to write.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // Flushes before writing straight into the surface memory.
    cairo_surface_flush(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    for (int y = 0; y < image.height; ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const std::uint8_t* in = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            const unsigned a = in[x * 4 + 3];
            // Premultiplies with rounding: r = 200 at a = 128 gives (25600 + 127) / 255 = 100.
            const unsigned r = (in[x * 4 + 0] * a + 127) / 255;
            const unsigned g = (in[x * 4 + 1] * a + 127) / 255;
            const unsigned b = (in[x * 4 + 2] * a + 127) / 255;
            target[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells cairo its memory was changed behind its back, so later drawing reads the new pixels.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace oskit::ui
