/*
 * Shows one activity post as an inset card in a table row. setDic fills the tag, title, date and
 * picture from the post dictionary, then asks for layout. layoutSubviews places everything from
 * the content width. heightForWidth uses the same constants, so the row height fits the card that
 * layout produces.
 */
#include "platform_sdk/usercenter/DVActivityCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {
constexpr double kInset = 12;
constexpr double kPicRatio = 0.42;
constexpr double kTextRoom = 62;
constexpr double kTagHeight = 18;
}  // namespace

DVActivityCell::DVActivityCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    m_bgView = std::make_shared<View>();
    m_bgView->setBackgroundColor(Color::white());
    m_picView = std::make_shared<ImageView>();
    m_picView->setContentMode(ContentMode::ScaleAspectFill);
    m_picView->setClipsToBounds(true);
    m_picView->setBackgroundColor(Color::gray(240.0 / 255));
    m_tagL = std::make_shared<Label>();
    m_tagL->setFont(Font::system(11));
    m_tagL->setTextColor(Color::white());
    m_tagL->setTextAlignment(TextAlignment::Center);
    m_tagL->setCornerRadius(3);
    m_tagL->setClipsToBounds(true);
    m_nameL = std::make_shared<Label>();
    m_nameL->setFont(Font::boldSystem(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(12));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    contentView().addSubview(m_bgView);
    for (const auto& part : std::initializer_list<ViewPtr>{m_picView, m_tagL, m_nameL, m_timeL}) {
        m_bgView->addSubview(part);
    }
}

double DVActivityCell::heightForWidth(double width) {
    // Example: table width 375 gives a card 351 wide and a picture 351 * 0.42 = 147.42 high.
    // Adding 62 of text room and 12 of inset gives a row of 221.42.
    return std::max(0.0, width - 2 * kInset) * kPicRatio + kTextRoom + kInset;
}

void DVActivityCell::setDic(const oskit::Value& dic) {
    m_dic = dic;
    m_tagL->setText(DVTextOf(dic["flag"]));
    m_tagL->setBackgroundColor(UIColorDVHex::colorWithHexString(DVTextOf(dic["flag_color"])));
    // The tag hides when its text is empty, so flag_color only shows together with a flag.
    m_tagL->setHidden(DVTextOf(dic["flag"]).empty());
    m_nameL->setText(DVTextOf(dic["post_title"]));
    m_timeL->setText("发布时间：" + DVTextOf(dic["post_date"]));
    // The old picture is cleared before the new one is requested, so a reused cell starts blank.
    m_picView->setImage(nullptr);
    UIImageViewDVExtension::setGameIconWithUrlStr(*m_picView, DVTextOf(dic["pic1"]), "");
    setNeedsLayout();
}

void DVActivityCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    const double width = std::max(0.0, size.width - 2 * kInset);
    // The card is inset 12 at the sides and 6 at the top, and is 12 shorter than the row. That
    // leaves 6 below it, and 12 between two cards.
    m_bgView->setFrame(Rect(kInset, kInset / 2, width, std::max(0.0, size.height - kInset)));
    const double picHeight = width * kPicRatio;
    m_picView->setFrame(Rect(0, 0, width, picHeight));
    UIViewExtension::setCornerRadius(*m_picView, 10, Corner::TopLeft | Corner::TopRight);
    // The tag's width follows its text plus 12 points of padding. It is worked out on every layout
    // because setDic changes the text.
    const double tagWidth = m_tagL->sizeThatFits({}).width + 12;
    m_tagL->setFrame(Rect(10, 10, tagWidth, kTagHeight));
    // Name and date sit 10 and 34 points under the picture. The date ends 52 below it, inside the
    // 62 points heightForWidth allows.
    m_nameL->setFrame(Rect(12, picHeight + 10, std::max(0.0, width - 24), 22));
    m_timeL->setFrame(Rect(12, picHeight + 34, std::max(0.0, width - 24), 18));
    UIViewExtension::setShadowWithRadius(*m_bgView, 10);
}
