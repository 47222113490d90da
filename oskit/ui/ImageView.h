#pragma once

#include "oskit/ui/View.h"

namespace oskit::ui {

// Shows an image (UIImageView): fitted by the content mode; does not take touches by default.
class ImageView : public View {
public:
    explicit ImageView(ImagePtr image = nullptr);

    const ImagePtr& image() const { return m_image; }
    void setImage(ImagePtr image);
    Size sizeThatFits(Size) const override { return m_image ? m_image->size() : Size{}; }
    Size intrinsicContentSize() const override { return m_image ? m_image->size() : Size{-1, -1}; }
    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return m_image != nullptr; }

private:
    ImagePtr m_image;
};

}  // namespace oskit::ui
