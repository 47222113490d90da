/*
 * Builds and lays out the shared comment body: avatar, name with VIP and title badges, time,
 * wrapped text, and, for reviews only, a like control and a slanted reward badge in the corner.
 * setModel fills the subviews and asks for layout. layoutSubviews uses the same text measure as
 * the static heightFor, so a row's height matches its frames. A like is posted to the server, and
 * only a reply whose "a" is the whole number 1 updates the shared model. The view is redrawn only
 * if it still shows that model. Tapping the title badge pushes the title explanation page on the
 * page set by setMyVC.
 */
#include "platform_sdk/usercenter/DVPingContentView.h"

#include <cmath>

#include "oskit/ui/GestureRecognizer.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/URLEncode.h"
#include "platform_sdk/usercenter/DVSuWebLink.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

constexpr double kIconSize = 40;
constexpr double kBadgeWidth = 50;
constexpr double kBadgeHeight = 18;
constexpr double kLikeRow = 24;
constexpr double kGoldSize = 64;

// Makes a label with a system font of `size` points and a hex colour.
std::shared_ptr<Label> label(double size, const char* colour) {
    auto made = std::make_shared<Label>();
    made->setFont(Font::system(size));
    made->setTextColor(UIColorDVHex::colorWithHexString(colour));
    return made;
}

}  // namespace

DVPingContentView::DVPingContentView(bool withLikes) {
    setBackgroundColor(Color::clear());
    m_iconView = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_noPic.png"));
    m_iconView->setCornerRadius(kIconSize / 2);
    m_iconView->setClipsToBounds(true);
    m_nameL = label(15, "#333333");
    m_nameL->setFont(Font::boldSystem(15));
    m_timeL = label(12, "#999999");
    m_showL = label(kTextFont, "#3B3B3B");
    m_showL->setNumberOfLines(0);
    m_vipPic = std::make_shared<ImageView>();
    m_vipPic->setContentMode(ContentMode::ScaleAspectFit);
    m_payPic = std::make_shared<ImageView>();
    m_payPic->setContentMode(ContentMode::ScaleAspectFit);
    // The badge takes taps itself; interaction must be on for its tap recognizer to fire.
    m_payPic->setUserInteractionEnabled(true);
    m_payPic->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { goToWebVc(); }));
    for (const auto& part :
         std::initializer_list<ViewPtr>{m_iconView, m_nameL, m_timeL, m_showL, m_vipPic, m_payPic}) {
        addSubview(part);
    }
    // Replies stop here, so every like and reward member stays null; the code below checks
    // m_goodBtn before touching any of them.
    if (!withLikes) {
        return;
    }
    m_goodBtn = std::make_shared<Button>();
    m_goodBtn->addTarget(this, &DVPingContentView::onGood, TouchUpInside);
    m_goodPic = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_tab_ping_good0.png"));
    m_goodPic->setContentMode(ContentMode::ScaleAspectFit);
    // The icon and count lie on top of the button, which was added first; they ignore touches so
    // taps inside them still reach the button.
    m_goodPic->setUserInteractionEnabled(false);
    m_goodL = label(13, "#999999");
    m_goodL->setUserInteractionEnabled(false);
    // The reward badge sits across the top right corner: its picture and text slant up to the right.
    m_goldView = std::make_shared<View>();
    m_goldView->setClipsToBounds(true);
    m_goldView->setUserInteractionEnabled(false);
    m_goldPic = std::make_shared<ImageView>();
    m_goldL = label(10, kLevelOneColour);
    m_goldL->setTextAlignment(TextAlignment::Center);
    m_goldView->addSubview(m_goldPic);
    m_goldView->addSubview(m_goldL);
    m_goldPic->setTransform(AffineTransform::rotation(-M_PI / 4));
    m_goldL->setTransform(AffineTransform::rotation(-M_PI / 4));
    addSubview(m_goodBtn);
    addSubview(m_goodPic);
    addSubview(m_goodL);
    addSubview(m_goldView);
}

double DVPingContentView::heightFor(const DVPingModel& model, double width, bool withLikes) {
    // The text is measured at the width less both paddings, as in layoutSubviews. For a review at
    // width 351, the height is 68 + the text's height at 319 + 36 for the like row + 14 below.
    const double text = URLEncode::getHeightWithText(model.content, width - 2 * kPadding, kTextFont);
    return kTextTop + text + (withLikes ? 12 + kLikeRow : 0) + 14;
}

void DVPingContentView::setModel(std::shared_ptr<DVPingModel> model) {
    m_model = std::move(model);
    // A null model leaves the subviews showing whatever the previous model set.
    if (!m_model) {
        return;
    }
    const DVPingModel& m = *m_model;
    UIImageViewDVExtension::setGameIconWithUrlStr(*m_iconView, m.avatar, "dv_noPic.png");
    m_nameL->setText(m.full_name);
    m_timeL->setText(m.createtime);
    m_showL->setText(m.content);
    if (m_goodBtn) {
        showLike();
        // Levels below 1 hide the badge. Level n uses the picture "dv_tab_ping_gold<n>.png"; level
        // 1 gets one text colour and every higher level the other.
        if (m.level < 1) {
            m_goldView->setHidden(true);
        } else {
            m_goldView->setHidden(false);
            const std::string level = std::to_string(m.level);
            m_goldPic->setImage(UIImageDVColor::sdkImageNamed("dv_tab_ping_gold" + level + ".png"));
            m_goldL->setText("奖励" + m.goldcoin + "金币");
            m_goldL->setTextColor(
                UIColorDVHex::colorWithHexString(m.level == 1 ? kLevelOneColour : kOtherLevelColour));
        }
    }
    m_vipPic->setHidden(m.vippic.empty());
    if (!m.vippic.empty()) {
        UIImageViewDVExtension::setGameIconWithUrlStr(*m_vipPic, m.vippic, "");
    }
    m_payPic->setHidden(!m.hasPayPic());
    if (m.hasPayPic()) {
        // This relies on the VIP badge's hidden state having been set just above. With a VIP
        // badge, the title badge moves to 60 past the name, which is the VIP badge's width of 50
        // plus a gap of 10.
        m_payPicLeft = m_vipPic->isHidden() ? kPayPicLeftAlone : kPayPicLeftAfterVip;
        UIImageViewDVExtension::setGameIconWithUrlStr(*m_payPic, m.payPicURL(), "");
    }
    setNeedsLayout();
}

void DVPingContentView::showLike() {
    const DVPingModel& m = *m_model;
    m_goodL->setText(std::to_string(m.good));
    m_goodPic->setImage(
        UIImageDVColor::sdkImageNamed("dv_tab_ping_good" + std::to_string(m.isgood ? 1 : 0) + ".png"));
    // Once liked, the button is disabled, so a review is liked at most once from this view. The
    // icon index is 1 when liked and 0 when not.
    m_goodBtn->setEnabled(!m.isgood);
}

void DVPingContentView::doGoodBtnClick() {
    // This does nothing for a reply view or when no model is set.
    if (!m_model || !m_goodBtn) {
        return;
    }
    ShareVale& share = *ShareVale::sharedInstance();
    // Both the view and the model are held weakly, so a pending request keeps neither of them
    // alive.
    std::weak_ptr<DVPingContentView> weak = std::static_pointer_cast<DVPingContentView>(shared_from_this());
    std::weak_ptr<DVPingModel> liked = m_model;
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kLikeComment,
        Value::dictionary(
            {{"username", share.userName()}, {"appid", share.appID()}, {"comments_id", m_model->Id}}),
        [weak, liked](const Value& reply) {
            // Anything but success changes nothing: the player may try again. A status of another
            // type is no success.
            auto model = liked.lock();
            const auto status = DVReply::readSuccess(
                reply, [](const oskit::ValueReader& members) { return members.wholeNumber("a"); });
            // The status must be present and hold exactly 1; a missing "a", another number or a
            // vanished model leaves everything unchanged.
            if (!status || *status != std::optional<std::int64_t>(1) || !model) {
                return;
            }
            model->isgood = 1;
            model->good += 1;
            auto self = weak.lock();
            // The model is updated even when no view shows it, so other views sharing it see the
            // like when they are next filled. This view is redrawn only if it still shows that
            // same model; a reused cell may already show another.
            if (self && self->m_model == model) {
                self->showLike();
            }
        },
        [](const oskit::net::HttpError&) {});
}

void DVPingContentView::goToWebVc() {
    // If the page is gone, the tap does nothing.
    if (auto page = m_myVC.lock()) {
        DVSuWebLink::pushPlatformPage(*page, "用户头衔等级说明", "Agreement/tx");
    }
}

void DVPingContentView::layoutSubviews() {
    View::layoutSubviews();
    const double width = bounds().size.width;
    m_iconView->setFrame(Rect(kPadding, kPadding, kIconSize, kIconSize));
    const double textX = kPadding + kIconSize + 10;
    // The name keeps room for two badges and 40 more. In a review card 351 wide, the text starts
    // at 66, so the name is at most 351 − 66 − 100 − 40 = 145 wide.
    const Size name = m_nameL->sizeThatFits({std::max(0.0, width - textX - 2 * kBadgeWidth - 40), 20});
    m_nameL->setFrame(Rect(textX, kPadding, std::min(name.width, width - textX - 2 * kBadgeWidth - 40), 20));
    m_vipPic->setFrame(
        Rect(m_nameL->frame().maxX() + kPayPicLeftAlone, kPadding + 1, kBadgeWidth, kBadgeHeight));
    m_payPic->setFrame(Rect(m_nameL->frame().maxX() + m_payPicLeft, kPadding + 1, kBadgeWidth, kBadgeHeight));
    m_timeL->setFrame(Rect(textX, kPadding + 24, width - textX - kPadding, 16));
    const double textWidth = width - 2 * kPadding;
    // The text height comes from the same measure heightFor used, so the label fills exactly the
    // room the row was given.
    const double textHeight =
        m_model ? URLEncode::getHeightWithText(m_model->content, textWidth, kTextFont) : 0;
    m_showL->setFrame(Rect(kPadding, kTextTop, textWidth, textHeight));
    if (!m_goodBtn) {
        return;
    }
    // The like row sits 12 below the text. The 70-wide button spans the 20-point icon on its left
    // and the 46-point count on its right.
    const double likeY = kTextTop + textHeight + 12;
    m_goodBtn->setFrame(Rect(width - kPadding - 70, likeY, 70, kLikeRow));
    m_goodPic->setFrame(Rect(width - kPadding - 70, likeY + 2, 20, 20));
    m_goodL->setFrame(Rect(width - kPadding - 46, likeY, 46, kLikeRow));
    m_goldView->setFrame(Rect(width - kGoldSize, 0, kGoldSize, kGoldSize));
    // The slanted band runs through the corner's diagonal.
    m_goldPic->setFrame(Rect(-10, 18, kGoldSize * 1.4, 22));
    // Both rotated parts are centred at (40, 24) in the 64-point corner view. At 89.6 wide they
    // overrun it, and the corner view's clipping trims them to the corner.
    m_goldPic->setCenter({kGoldSize / 2 + 8, kGoldSize / 2 - 8});
    m_goldL->setFrame(Rect(0, 0, kGoldSize * 1.4, 16));
    m_goldL->setCenter({kGoldSize / 2 + 8, kGoldSize / 2 - 8});
}
