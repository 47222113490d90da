#include "platform_sdk/usercenter/DVStrategyCell.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/UIViewExtension.h"

using namespace oskit::ui;

namespace {
constexpr double kInset = 12;
constexpr double kTextHeight = 58;

std::string textOf(const oskit::Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}
}  // namespace

DVStrategyCell::DVStrategyCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    m_bgView = std::make_shared<View>();
    m_bgView->setBackgroundColor(Color::white());
    m_picView = std::make_shared<ImageView>();
    m_picView->setContentMode(ContentMode::ScaleAspectFill);
    m_picView->setBackgroundColor(UIColorDVHex::colorWithHexString("#EEEAFB"));
    m_picView->setClipsToBounds(true);
    m_nameL = std::make_shared<Label>();
    m_nameL->setFont(Font::boldSystem(15));
    m_nameL->setTextColor(UIColorDVHex::colorWithHexString("#333333"));
    m_timeL = std::make_shared<Label>();
    m_timeL->setFont(Font::system(12));
    m_timeL->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    contentView().addSubview(m_bgView);
    m_bgView->addSubview(m_picView);
    m_bgView->addSubview(m_nameL);
    m_bgView->addSubview(m_timeL);
}

void DVStrategyCell::setDic(const oskit::Value& dic) {
    m_dic = dic;
    m_nameL->setText(textOf(dic["post_title"]));
    m_timeL->setText("发布时间：" + textOf(dic["post_date"]));
    UIImageViewDVExtension::setGameIconWithUrlStr(*m_picView, textOf(dic["pic1"]), "");
}

void DVStrategyCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    const Rect card(kInset, kInset / 2, size.width - 2 * kInset, size.height - kInset);
    m_bgView->setFrame(card);
    UIViewExtension::setShadowWithRadius(*m_bgView, 10);
    // The picture fills the card above the text, its top corners rounded with the card's.
    const double picHeight = std::max(0.0, card.size.height - kTextHeight);
    m_picView->setFrame(Rect(0, 0, card.size.width, picHeight));
    UIViewExtension::setCornerRadius(*m_picView, 10, Corner::TopLeft | Corner::TopRight);
    m_nameL->setFrame(Rect(12, picHeight + 8, card.size.width - 24, 22));
    m_timeL->setFrame(Rect(12, picHeight + 32, card.size.width - 24, 18));
}
