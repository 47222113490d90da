#pragma once

#include <map>
#include <string>

#include "oskit/text/Font.h"
#include "oskit/ui/Control.h"

namespace oskit::ui {

// A push button (UIButton of the custom type): per-state title, title colour, image and background
// image, falling back to the Normal state's; the image sits left of the title, both centred in the
// content rectangle (bounds less contentEdgeInsets). Each one's own insets work as UIKit's do: its
// rectangle is grown or shrunk by them and it stays centred in the result, so it moves by half
// the difference of opposite insets. While disabled, an image or background image of no state of
// its own is drawn lighter (adjustsImageWhenDisabled, on by default).
class Button : public Control {
public:
    using Control::Control;

    void setTitle(std::string title, std::uint32_t state = Normal);
    void setTitleColor(const Color& color, std::uint32_t state = Normal);
    void setImage(ImagePtr image, std::uint32_t state = Normal);
    void setBackgroundImage(ImagePtr image, std::uint32_t state = Normal);
    std::string title(std::uint32_t state) const;
    Color titleColor(std::uint32_t state) const;
    ImagePtr image(std::uint32_t state) const;
    ImagePtr backgroundImage(std::uint32_t state) const;
    std::string currentTitle() const { return title(state()); }

    const text::Font& font() const { return m_font; }
    void setFont(const text::Font& font);
    void setContentEdgeInsets(const EdgeInsets& insets);
    void setTitleEdgeInsets(const EdgeInsets& insets);
    void setImageEdgeInsets(const EdgeInsets& insets);
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    const EdgeInsets& titleEdgeInsets() const { return m_titleInsets; }
    const EdgeInsets& imageEdgeInsets() const { return m_imageInsets; }
    // Where the image and the title are drawn, in the button's coordinates.
    Rect imageRect() const;
    Rect titleRect() const;
    // The current title's size in the button's font.
    Size titleSize() const;

    std::string text() const override { return currentTitle(); }
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return true; }

private:
    // Draws `image` into `rect`, lighter when `lighten` (the disabled look).
    static void drawStateImage(cairo_t* cairo, const Image& image, const Rect& rect, ContentMode mode,
                               bool lighten);
    template <class T>
    static T lookup(const std::map<std::uint32_t, T>& table, std::uint32_t state, T fallback);

    std::map<std::uint32_t, std::string> m_titles;
    std::map<std::uint32_t, Color> m_titleColors;
    std::map<std::uint32_t, ImagePtr> m_images;
    std::map<std::uint32_t, ImagePtr> m_backgrounds;
    text::Font m_font = text::Font::system(15);
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_adjustsImageWhenDisabled = true;
};

}  // namespace oskit::ui
