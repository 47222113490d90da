#pragma once

#include <memory>
#include <string>

#include "oskit/ui/AnimatedImageView.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/Label.h"
#include "overlays/gift_pack/WxscModel.h"

// An item card of the unlimited-recharge tab: its price, and a glow playing over the card while
// the item is the one to click. The glow takes no touches.
class WxscCell : public oskit::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "WXSCELL";

    explicit WxscCell(std::string reuseIdentifier = kReuseIdentifier);

    void setMWxscModel(const WxscModel& model);
    // The card's width on a screen `screenWidth` wide.
    static double cardWidth(double screenWidth) { return screenWidth / 2 - 45; }

    oskit::ui::View& bg_View() const { return *m_bg; }
    oskit::ui::Label& price_label() const { return *m_price; }
    // The glow ("guang.gif" of the main bundle).
    oskit::ui::AnimatedImageView& webView() const { return *m_glow; }

private:
    std::shared_ptr<oskit::ui::View> m_bg;
    std::shared_ptr<oskit::ui::Label> m_price;
    std::shared_ptr<oskit::ui::AnimatedImageView> m_glow;
};
