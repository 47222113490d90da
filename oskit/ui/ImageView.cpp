/*
 * Draws the view's image through ViewRenderer by its content mode or, with a template tint, as a
 * fill of the tint colour masked by the image's alpha.
 */
#include "oskit/ui/ImageView.h"

#include <cairo.h>

#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

ImageView::ImageView(ImagePtr image) : m_image(std::move(image)) {
    setUserInteractionEnabled(false);
    if (m_image) {
        setFrame(Rect({0, 0}, m_image->size()));
    }
}

void ImageView::setImage(ImagePtr image) {
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setTemplateTint(std::optional<Color> tint) {
    m_templateTint = std::move(tint);
    setNeedsDisplay();
}

void ImageView::draw(cairo_t* cairo) {
    if (!m_image) {
        return;
    }
    if (!m_templateTint) {
        ViewRenderer::drawImage(cairo, *m_image, bounds(), contentMode());
        return;
    }
    // The image is drawn into a group so its pixels become a pattern; masking the tint source with
    // that pattern keeps only their alpha.
    cairo_push_group(cairo);
    ViewRenderer::drawImage(cairo, *m_image, bounds(), contentMode());
    cairo_pattern_t* shape = cairo_pop_group(cairo);
    const Color& tint = *m_templateTint;
    cairo_set_source_rgba(cairo, tint.r, tint.g, tint.b, tint.a);
    cairo_mask(cairo, shape);
    cairo_pattern_destroy(shape);
}

}  // namespace oskit::ui
