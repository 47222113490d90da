#pragma once

#include <optional>

#include "oskit/ui/View.h"

namespace oskit::ui {

// Shows an image (UIImageView): fitted by the content mode; does not take touches by default.
class ImageView : public View {
public:
    explicit ImageView(ImagePtr image = nullptr);

    const ImagePtr& image() const { return m_image; }
    void setImage(ImagePtr image);
    // A template image: only the image's alpha counts, filled with this colour (an image in the
    // template rendering mode with a tint colour); none draws the image as it is.
    const std::optional<Color>& templateTint() const { return m_templateTint; }
    void setTemplateTint(std::optional<Color> tint);
    Size sizeThatFits(Size) const override { return m_image ? m_image->size() : Size{}; }
    Size intrinsicContentSize() const override { return m_image ? m_image->size() : Size{-1, -1}; }
    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return m_image != nullptr; }

private:
    ImagePtr m_image;
    std::optional<Color> m_templateTint;
};

}  // namespace oskit::ui
