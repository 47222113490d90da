#include "oskit/ui/ImageView.h"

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

void ImageView::draw(cairo_t* cairo) {
    if (m_image) {
        ViewRenderer::drawImage(cairo, *m_image, bounds(), contentMode());
    }
}

}  // namespace oskit::ui
