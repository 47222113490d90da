#pragma once

#include <functional>
#include <memory>

#include "oskit/text/Font.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/NavigationItem.h"

namespace oskit::ui {

// The bar at the top of a navigation controller (UINavigationBar): the top controller's items —
// left item (or a back button while there is a controller below), title or title view in the
// middle, right item — over the bar colour, with a hairline or the shadow image under it.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    NavigationBar();

    void setBarTintColor(const Color& color);
    void setTintColor(const Color& color);
    void setTitleTextColor(const Color& color);
    void setTitleFont(const text::Font& font);
    // An image stretched under the bar in place of the hairline (null: the hairline).
    void setShadowImage(ImagePtr image);
    const ImagePtr& shadowImage() const { return m_shadowImage; }

    // Shows `item`; `onBack` non-null gives a back button when the item has no left item.
    void show(NavigationItem* item, std::function<void()> onBack);
    // The title label made for a plain title (tests, appearance).
    const Label* titleLabel() const { return m_titleLabel.get(); }

    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return true; }

protected:
    void layoutSubviews() override;

private:
    void rebuild();

    NavigationItem* m_item = nullptr;
    std::function<void()> m_onBack;
    Color m_tint = Color::systemBlue();
    Color m_titleColor = Color::black();
    text::Font m_titleFont = text::Font::boldSystem(17);
    ImagePtr m_shadowImage;
    std::shared_ptr<Label> m_titleLabel;
    ViewPtr m_left;
    ViewPtr m_title;
    ViewPtr m_right;
};

}  // namespace oskit::ui
