/*
 * Draws a capsule bar from two subviews. The track fills the bounds, and the color and width
 * setters restyle its background and border. The fill's frame is recomputed only by setProgress,
 * from the current stroke width.
 */
#include "overlays/gift_pack/HWProgressView.h"

#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::Color;
using oskit::ui::Rect;

HWProgressView::HWProgressView(Rect frame)
    : View(frame),
      m_borderView(std::make_shared<View>(bounds())),
      m_tView(std::make_shared<View>(Rect(0, 0, 0, 0))) {
    // The radii come from the bounds at creation, as the bar keeps its size.
    const double height = bounds().size.height;
    m_borderView->setCornerRadius(height * 0.5);
    m_borderView->setClipsToBounds(true);
    m_borderView->setBackgroundColor(Color::clear());
    m_borderView->setBorder(2, Color::clear());
    addSubview(m_borderView);
    m_tView->setBackgroundColor(UIColorAddition::colorWithRed(248, 213, 96));
    // On a 20-point bar this gives the fill a radius of 7, half the 14-point height it gets when
    // the stroke is 2 (inset 3).
    m_tView->setCornerRadius((height - 6) * 0.5);
    m_tView->setClipsToBounds(true);
    addSubview(m_tView);
}

void HWProgressView::setProgress(double progress) {
    m_progress = progress;
    const double inset = m_progerStokeWidth + 1;
    const Rect& b = bounds();
    // Example: bounds 200 by 20, stroke 2, progress 0.5 give inset 3 and a fill at (3,3) that is
    // (200 - 6) * 0.5 = 97 wide and 14 high.
    m_tView->setFrame(Rect(inset, inset, (b.size.width - 2 * inset) * progress, b.size.height - 2 * inset));
}

void HWProgressView::setProgerssColor(const Color& color) {
    m_progerssColor = color;
    m_tView->setBackgroundColor(color);
}

void HWProgressView::setProgerssBackgroundColor(const Color& color) {
    m_progerssBackgroundColor = color;
    m_borderView->setBackgroundColor(color);
}

void HWProgressView::setProgerssStokeBackgroundColor(const Color& color) {
    m_progerssStokeBackgroundColor = color;
    // Keeps the current border width, so changing the color does not reset a width set earlier.
    m_borderView->setBorder(m_borderView->borderWidth(), color);
}

void HWProgressView::setProgerStokeWidth(double width) {
    m_progerStokeWidth = width;
    m_borderView->setBorder(width, m_borderView->borderColor());
}
