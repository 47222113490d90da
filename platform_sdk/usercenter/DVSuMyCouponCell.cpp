/*
 * Builds the row for one of the account's own coupons. Each cell loads two stretchable ticket
 * pictures once. setStatus picks one of them, setModel fills five labels, and layoutSubviews
 * places the amount over the left stub with the text to its right. The picture depends on the
 * page's filter rather than on the model, so the page must call setStatus on each reuse.
 */
#include "platform_sdk/usercenter/DVSuMyCouponCell.h"

#include "oskit/foundation/Value.h"
#include "oskit/ui/ImageView.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {
constexpr double kMyCouponCellInset = 12;
// The stub of the ticket pictures is 100 points wide; they stretch right of it, near the right end.
constexpr double kMyCouponCellStubWidth = 100;
constexpr EdgeInsets kTicketCaps{0, 226, 0, 18};

ImagePtr ticket(const char* name) {
    ImagePtr picture = UIImageDVColor::sdkImageNamed(name);
    // If a picture cannot be loaded, this returns null, and the image view then shows nothing for
    // that state.
    return picture ? picture->resizableImage(kTicketCaps) : nullptr;
}

std::shared_ptr<Label> label(const Font& font, const Color& colour) {
    auto made = std::make_shared<Label>();
    made->setFont(font);
    made->setTextColor(colour);
    return made;
}
}  // namespace

DVSuMyCouponCell::DVSuMyCouponCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    m_image0 = ticket("dv_tab_myCouponBg0.png");
    m_image1 = ticket("dv_tab_myCouponBg1.png");
    m_bgPic = std::make_shared<ImageView>();
    m_moneyL = label(Font::boldSystem(26), Color::white());
    // "¥" smaller than the amount after it.
    m_moneyL->setFirstCharacterFont(Font::system(20));
    m_manL = label(Font::system(12), Color::white());
    for (Label* centred : {m_moneyL.get(), m_manL.get()}) {
        centred->setTextAlignment(TextAlignment::Center);
    }
    m_showL = label(Font::boldSystem(15), UIColorDVHex::colorWithHexString("#333333"));
    m_nameL = label(Font::system(13), UIColorDVHex::colorWithHexString("#666666"));
    m_timeL = label(Font::system(12), UIColorDVHex::colorWithHexString("#707070"));
    contentView().addSubview(m_bgPic);
    for (const auto& part : std::initializer_list<ViewPtr>{m_moneyL, m_manL, m_showL, m_nameL, m_timeL}) {
        contentView().addSubview(part);
    }
    setStatus("");
}

void DVSuMyCouponCell::setModel(const DVSuCouponModel& model) {
    // With a coupon_money of "10" and a pay_money of "100", the labels read "¥10", "满100可用" and
    // "满100减10".
    m_moneyL->setText("¥" + model.coupon_money);
    m_manL->setText("满" + model.pay_money + "可用");
    m_showL->setText("满" + model.pay_money + "减" + model.coupon_money);
    m_nameL->setText(model.gamename + "可用");
    m_timeL->setText(model.end_time + "到期");
}

void DVSuMyCouponCell::setStatus(const std::string& status) {
    // Only a status whose integer value is 1 selects image1. Any other status, including the empty
    // one set in the constructor, selects image0.
    m_usable = oskit::Value(status).intValue() == 1;
    m_bgPic->setImage(m_usable ? m_image1 : m_image0);
}

void DVSuMyCouponCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The card is inset the same way as in the claim cell: a 375-point row gives a 351-wide card
    // at (12, 6).
    const Rect card(kMyCouponCellInset, kMyCouponCellInset / 2, size.width - 2 * kMyCouponCellInset, size.height - kMyCouponCellInset);
    m_bgPic->setFrame(card);
    // The amount and the least payment are centred in the card's left 100 points.
    m_moneyL->setFrame(Rect(card.origin.x, card.origin.y + 16, kMyCouponCellStubWidth, 36));
    m_manL->setFrame(Rect(card.origin.x, card.origin.y + 56, kMyCouponCellStubWidth, 18));
    const double textX = card.origin.x + kMyCouponCellStubWidth + 14;
    // The text starts 14 points after the stub and stops 10 points before the card's right edge. A
    // 351-wide card gives 227.
    const double textWidth = card.size.width - kMyCouponCellStubWidth - 24;
    m_showL->setFrame(Rect(textX, card.origin.y + 12, textWidth, 22));
    m_nameL->setFrame(Rect(textX, card.origin.y + 38, textWidth, 18));
    m_timeL->setFrame(Rect(textX, card.origin.y + 62, textWidth, 18));
}
