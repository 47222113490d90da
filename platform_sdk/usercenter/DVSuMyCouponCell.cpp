#include "platform_sdk/usercenter/DVSuMyCouponCell.h"

#include "oskit/foundation/Value.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;

namespace {
constexpr double kMyCouponCellInset = 12;
constexpr double kMyCouponCellStubWidth = 100;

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
    m_bgPic = std::make_shared<View>();
    m_bgPic->setBackgroundColor(Color::white());
    m_bgPic->setCornerRadius(8);
    m_bgPic->setClipsToBounds(true);
    m_stub = std::make_shared<View>();
    m_bgPic->addSubview(m_stub);
    m_moneyL = label(Font::boldSystem(26), Color::white());
    m_manL = label(Font::system(12), Color::white());
    for (Label* centred : {m_moneyL.get(), m_manL.get()}) {
        centred->setTextAlignment(TextAlignment::Center);
    }
    m_showL = label(Font::boldSystem(15), UIColorDVHex::colorWithHexString("#333333"));
    m_nameL = label(Font::system(13), UIColorDVHex::colorWithHexString("#666666"));
    m_timeL = label(Font::system(12), UIColorDVHex::colorWithHexString("#999999"));
    contentView().addSubview(m_bgPic);
    for (const auto& part : std::initializer_list<ViewPtr>{m_moneyL, m_manL, m_showL, m_nameL, m_timeL}) {
        contentView().addSubview(part);
    }
    setStatus("");
}

void DVSuMyCouponCell::setModel(const DVSuCouponModel& model) {
    m_moneyL->setText("¥" + model.coupon_money);
    m_manL->setText("满" + model.pay_money + "可用");
    m_showL->setText("满" + model.pay_money + "减" + model.coupon_money);
    m_nameL->setText(model.gamename + "可用");
    m_timeL->setText(model.end_time + "到期");
}

void DVSuMyCouponCell::setStatus(const std::string& status) {
    m_usable = oskit::Value(status).intValue() == 1;
    m_stub->setBackgroundColor(m_usable ? UIColorDVHex::colorWithHexString("#4958A7") : Color::gray(0.75));
}

void DVSuMyCouponCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    const Rect card(kMyCouponCellInset, kMyCouponCellInset / 2, size.width - 2 * kMyCouponCellInset, size.height - kMyCouponCellInset);
    m_bgPic->setFrame(card);
    m_stub->setFrame(Rect(0, 0, kMyCouponCellStubWidth, card.size.height));
    m_moneyL->setFrame(Rect(card.origin.x, card.origin.y + 16, kMyCouponCellStubWidth, 36));
    m_manL->setFrame(Rect(card.origin.x, card.origin.y + 56, kMyCouponCellStubWidth, 18));
    const double textX = card.origin.x + kMyCouponCellStubWidth + 14;
    const double textWidth = card.size.width - kMyCouponCellStubWidth - 24;
    m_showL->setFrame(Rect(textX, card.origin.y + 12, textWidth, 22));
    m_nameL->setFrame(Rect(textX, card.origin.y + 38, textWidth, 18));
    m_timeL->setFrame(Rect(textX, card.origin.y + 62, textWidth, 18));
}
