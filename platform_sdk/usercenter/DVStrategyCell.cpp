/*
 * Lays the strategy card out as a picture across the card's full width, with two text lines under
 * it.
 */
#include "platform_sdk/usercenter/DVStrategyCell.h"

#include "platform_sdk/core/UIViewExtension.h"

using namespace oskit::ui;

namespace {
// The title and time under the picture.
constexpr double kTextHeight = 58;
}  // namespace

void DVStrategyCell::layoutSubviews() {
    DVActivityCell::layoutSubviews();
    const Size card = bgView().bounds().size;
    // For a card 200 high, the picture is 142 high, the title sits at y 150 and the time at y 174;
    // a card shorter than 58 gets no picture.
    const double picHeight = std::max(0.0, card.height - kTextHeight);
    picView().setFrame(Rect(0, 0, card.width, picHeight));
    UIViewExtension::setCornerRadius(picView(), 10, Corner::TopLeft | Corner::TopRight);
    nameL().setFrame(Rect(12, picHeight + 8, std::max(0.0, card.width - 24), 22));
    timeL().setFrame(Rect(12, picHeight + 32, std::max(0.0, card.width - 24), 18));
}
