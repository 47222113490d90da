/*
 * Builds the row for a coupon that can be claimed, then fills it and lays it out. The constructor
 * makes the stretchable ticket background and four labels once per cell. setModel writes a
 * DVSuCouponModel's fields into the labels. layoutSubviews places them whenever the cell's size
 * changes: white, centred amount labels over the fixed-width stub at the right end, and the game
 * and validity text in the space to its left.
 */
#include "platform_sdk/usercenter/DVSuCouponCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {
constexpr double kCouponCellInset = 12;
// The ticket picture's stub for the amount is its right 110 points, which the stretch leaves alone.
constexpr double kStubWidth = 110;
// When the ticket picture is stretched to the card's width, its left 36 and right 179 points keep
// their size and only the part between them stretches.
constexpr EdgeInsets kTicketCaps{0, 36, 0, 179};
}  // namespace

DVSuCouponCell::DVSuCouponCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    const ImagePtr ticket = UIImageDVColor::sdkImageNamed("dv_su_couponCellBg.png");
    // If the picture cannot be loaded, the image view gets no image and the card is blank, but the
    // labels still show.
    m_bgPic = std::make_shared<ImageView>(ticket ? ticket->resizableImage(kTicketCaps) : nullptr);
    m_moneyL = std::make_shared<Label>();
    m_moneyL->setFont(Font::boldSystem(30));
    m_moneyL->setTextColor(Color::white());
    m_moneyL->setTextAlignment(TextAlignment::Center);
    m_manL = std::make_shared<Label>();
    m_manL->setFont(Font::system(12));
    m_manL->setTextColor(Color::white());
    m_manL->setTextAlignment(TextAlignment::Center);
    m_showL = std::make_shared<Label>();
    m_showL->setFont(Font::boldSystem(15));
    m_showL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(12));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#707070"));
    contentView().addSubview(m_bgPic);
    for (const auto& part : std::initializer_list<ViewPtr>{m_moneyL, m_manL, m_showL, m_timeL}) {
        contentView().addSubview(part);
    }
}

void DVSuCouponCell::setModel(const DVSuCouponModel& model) {
    m_model = model;
    m_moneyL->setText(model.coupon_money);
    // The least payment is wrapped in fixed text, so a pay_money of "100" shows as "满100元可用".
    m_manL->setText("满" + model.pay_money + "元可用");
    m_showL->setText("适用于《" + model.gamename + "》");
    m_timeL->setText(model.time);
}

void DVSuCouponCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The card is inset 12 points at each side and 6 points at the top and bottom. For example, a
    // 375×110 content view gives a 351×98 card at (12, 6).
    const Rect card(kCouponCellInset, kCouponCellInset / 2, size.width - 2 * kCouponCellInset,
                    size.height - kCouponCellInset);
    m_bgPic->setFrame(card);
    // The stub is measured from the card's right edge: a card at x 12 that is 351 wide ends at
    // 363, so the stub starts at 253.
    const double stubX = card.maxX() - kStubWidth;
    m_moneyL->setFrame(Rect(stubX, card.origin.y + 22, kStubWidth, 40));
    m_manL->setFrame(Rect(stubX, card.origin.y + 64, kStubWidth, 18));
    const double textX = card.origin.x + 16;
    // The text leaves room for the stub plus 30 points, which covers the 16-point left margin and
    // a 14-point gap before the stub. A 351-wide card gives 211.
    const double textWidth = card.size.width - kStubWidth - 30;
    m_showL->setFrame(Rect(textX, card.origin.y + 24, textWidth, 22));
    m_timeL->setFrame(Rect(textX, card.origin.y + 56, textWidth, 18));
}
