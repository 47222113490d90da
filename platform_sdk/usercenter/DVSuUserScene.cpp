/*
 * Builds every view of the user centre's profile page in code and keeps them in public members for
 * the page to fill and wire up. The constructor creates the parts, mostly with empty frames, and
 * places them on cards inside a scroll view. layout() then sets frames from the width, stacking
 * the cards top to bottom, and sets the scroll content size from the last one. So layout must run
 * after construction, and again whenever the width changes. Only a few parts are found by tag
 * rather than by member: the chevrons (1000), the balance captions (2000 to 2002) and the shortcut
 * buttons.
 */
#include "platform_sdk/usercenter/DVSuUserScene.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {

constexpr double kUserSceneMargin = 15;
constexpr double kUserSceneRowHeight = 48;

Color hex(const char* text) {
    return UIColorDVHex::colorWithHexString(text);
}

std::shared_ptr<Label> label(View& parent, const Rect& frame, double size, const Color& color,
                             TextAlignment alignment = TextAlignment::Left, bool bold = false) {
    // Each label is added to its parent as it is created, so callers only keep the ones they need
    // to change later.
    auto l = std::make_shared<Label>(frame);
    l->setFont(bold ? Font::boldSystem(size) : Font::system(size));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    parent.addSubview(l);
    return l;
}

std::shared_ptr<View> card(View& parent) {
    auto v = std::make_shared<View>(Rect());
    v->setBackgroundColor(Color::white());
    parent.addSubview(v);
    return v;
}

std::shared_ptr<Button> clearButton(View& parent, const Rect& frame) {
    auto b = std::make_shared<Button>(frame);
    parent.addSubview(b);
    return b;
}

// A switch drawn as a pill: purple and "开" while selected, grey and "关" otherwise.
std::shared_ptr<Button> switchButton(View& parent) {
    // The 14-point corner radius is half of the 28-point height, which makes the ends round.
    auto b = std::make_shared<Button>(Rect(0, 0, 52, 28));
    b->setBackgroundImage(UIImageDVColor::imageWithColor(hex("#DDDDDD")));
    b->setBackgroundImage(UIImageDVColor::imageWithColor(hex("#6137E7")), Selected);
    b->setTitle("关");
    b->setTitle("开", Selected);
    b->setTitleColor(Color::white());
    b->setTitleColor(Color::white(), Selected);
    b->setFont(Font::system(13));
    b->setCornerRadius(14);
    b->setClipsToBounds(true);
    parent.addSubview(b);
    return b;
}

// A row of a card: title on the left, an optional value label on the right, a chevron, and a
// button over the whole row.
std::shared_ptr<Button> row(View& cardView, double y, const char* title, std::shared_ptr<Label>* titleOut,
                            std::shared_ptr<Label>* valueOut) {
    // The title is fixed at x 15, and layout's infoView pass leaves every subview at that x where
    // it is.
    auto t = label(cardView, Rect(kUserSceneMargin, y, 120, kUserSceneRowHeight), 15, hex("#333333"));
    t->setText(title);
    if (titleOut) {
        *titleOut = t;
    }
    if (valueOut) {
        *valueOut = label(cardView, Rect(0, y, 0, kUserSceneRowHeight), 14, hex("#999999"), TextAlignment::Right);
    }
    auto chevron = label(cardView, Rect(0, y, 12, kUserSceneRowHeight), 16, hex("#CCCCCC"));
    chevron->setText("›");
    chevron->setTag(1000);
    // Added last and 0 wide at first. Layout widens it over the whole row so a tap anywhere on the
    // row hits it.
    return clearButton(cardView, Rect(0, y, 0, kUserSceneRowHeight));
}

}  // namespace

DVSuUserScene::DVSuUserScene(View& root) {
    root.setBackgroundColor(hex("#F5F5F8"));
    scrollView = std::make_shared<ScrollView>(root.bounds());
    scrollView->setBackgroundColor(hex("#F5F5F8"));
    root.addSubview(scrollView);
    View& content = *scrollView;

    onePic = std::make_shared<ImageView>();
    content.addSubview(onePic);
    // Takes the same 190-point frame as onePic in layout, added after it.
    twoPic = std::make_shared<ImageView>(UIImageDVColor::sdkImageNamed("dv_su_header.png"));
    content.addSubview(twoPic);
    backBtn = clearButton(content, Rect(10, 30, 30, 30));
    backBtn->setImage(UIImageDVColor::sdkImageNamed("dv_su_back_white.png"));
    titleL = label(content, Rect(), 17, Color::white(), TextAlignment::Center, true);
    titleL->setText("个人中心");

    userView = card(content);
    iconView = std::make_shared<ImageView>();
    iconView->setFrame(Rect(kUserSceneMargin, 15, 60, 60));
    iconView->setCornerRadius(30);
    iconView->setClipsToBounds(true);
    userView->addSubview(iconView);
    nickL = label(*userView, Rect(88, 14, 200, 24), 17, hex("#333333"), TextAlignment::Left, true);
    vipPic = std::make_shared<ImageView>();
    vipPic->setFrame(Rect(88, 40, 50, 18));
    vipPic->setContentMode(ContentMode::ScaleAspectFit);
    userView->addSubview(vipPic);
    payPic = std::make_shared<ImageView>();
    payPic->setUserInteractionEnabled(true);
    payPic->setContentMode(ContentMode::ScaleAspectFit);
    userView->addSubview(payPic);
    nameL = label(*userView, Rect(88, 60, 170, 20), 13, hex("#666666"));
    copyBtn = clearButton(*userView, Rect(0, 58, 44, 24));
    copyBtn->setTitle("复制");
    copyBtn->setFont(Font::system(12));
    copyBtn->setTitleColor(hex("#6137E7"));
    copyBtn->setBorder(1, hex("#6137E7"));
    copyBtn->setCornerRadius(12);
    xiaohao_nickL = label(*userView, Rect(88, 80, 200, 18), 12, hex("#999999"));
    topUpBtn = clearButton(*userView, Rect(0, 18, 64, 28));
    topUpBtn->setTitle("充值");
    topUpBtn->setFont(Font::system(14));
    topUpBtn->setTitleColor(Color::white());
    topUpBtn->setBackgroundImage(UIImageDVColor::imageWithColor(hex("#6137E7")));
    topUpBtn->setCornerRadius(14);
    topUpBtn->setClipsToBounds(true);
    // Captions and values are in the same order: platform coin, voucher, star coin.
    const char* captions[] = {"平台币", "代金券", "星币"};
    std::shared_ptr<Label>* values[] = {&ptbL, &djqL, &xinL};
    for (int i = 0; i < 3; ++i) {
        *values[i] = label(*userView, Rect(), 18, hex("#333333"), TextAlignment::Center, true);
        auto caption = label(*userView, Rect(), 12, hex("#999999"), TextAlignment::Center);
        caption->setText(captions[i]);
        // Tagged so that layout can find each caption, since no member keeps it.
        caption->setTag(2000 + i);
        // Each button covers one balance column.
        balanceBtns[i] = clearButton(*userView, Rect());
    }

    couponView = card(content);
    auto couponTitle = label(*couponView, Rect(kUserSceneMargin, 0, 120, 60), 15, hex("#333333"), TextAlignment::Left, true);
    couponTitle->setText("我的优惠券");
    couponMoneyL = label(*couponView, Rect(), 22, hex("#FF5A3C"), TextAlignment::Right, true);
    couponNumL = label(*couponView, Rect(), 12, hex("#999999"), TextAlignment::Right);
    couponBtn = clearButton(*couponView, Rect());

    btnsView = card(content);
    const char* shortcuts[][2] = {{"游戏盒子", "dv_su_btn_box.png"},
                                  {"我的消息", "dv_su_btn_msg.png"},
                                  {"智能客服", "dv_su_btn_kefu.png"},
                                  {"我的预约", "dv_su_btn_order.png"}};
    for (int i = 0; i < 4; ++i) {
        auto b = clearButton(*btnsView, Rect());
        // The buttons are numbered from kFirstShortcutTag in the order of the shortcuts table.
        b->setTag(kFirstShortcutTag + i);
        b->setTitle(shortcuts[i][0]);
        b->setImage(UIImageDVColor::sdkImageNamed(shortcuts[i][1]));
        b->setFont(Font::system(12));
        b->setTitleColor(hex("#333333"));
        shortcutBtns[i] = b;
    }
    // The unread badge is 16 points square, so a radius of 8 makes it round.
    msgNumL = label(*btnsView, Rect(), 11, Color::white(), TextAlignment::Center);
    msgNumL->setBackgroundColor(hex("#FF3B30"));
    msgNumL->setCornerRadius(8);
    msgNumL->setClipsToBounds(true);

    infoView = card(content);
    // The rows are one row height apart, and infoView gets four row heights in layout to hold
    // them.
    phoneRow = row(*infoView, 0, "手机绑定", &mobileTitleL, &mobileL);
    rzRow = row(*infoView, kUserSceneRowHeight, "实名认证", nullptr, &rzL);
    pwdRow = row(*infoView, 2 * kUserSceneRowHeight, "修改密码", nullptr, nullptr);
    subRow = row(*infoView, 3 * kUserSceneRowHeight, "小号管理", nullptr, nullptr);

    setView = card(content);
    auto autoTitle = label(*setView, Rect(kUserSceneMargin, 0, 150, kUserSceneRowHeight), 15, hex("#333333"));
    autoTitle->setText("自动登录");
    autoLoginBtn = switchButton(*setView);
    auto suspendTitle = label(*setView, Rect(kUserSceneMargin, kUserSceneRowHeight, 150, kUserSceneRowHeight), 15, hex("#333333"));
    suspendTitle->setText("悬浮窗");
    suspendStatusBtn = switchButton(*setView);
    // The floating-window switch starts on, and the auto-login switch starts off.
    suspendStatusBtn->setSelected(true);
    auto versionTitle = label(*setView, Rect(kUserSceneMargin, 2 * kUserSceneRowHeight, 150, kUserSceneRowHeight), 15, hex("#333333"));
    versionTitle->setText("SDK版本");
    versionL = label(*setView, Rect(), 14, hex("#999999"), TextAlignment::Right);

    logoutBtn = clearButton(content, Rect());
    logoutBtn->setTitle("退出登录");
    logoutBtn->setFont(Font::system(16));
    logoutBtn->setTitleColor(hex("#FF3B30"));
    logoutBtn->setBackgroundImage(UIImageDVColor::imageWithColor(Color::white()));
    logoutBtn->setCornerRadius(10);
    logoutBtn->setClipsToBounds(true);
}

void DVSuUserScene::layout(double width, double payPicLeft) {
    // Example: a width of 375 gives an inner width of 345.
    const double inner = width - 2 * kUserSceneMargin;
    onePic->setFrame(Rect(0, 0, width, 190));
    twoPic->setFrame(Rect(0, 0, width, 190));
    titleL->setFrame(Rect(60, 30, width - 120, 30));

    userView->setFrame(Rect(kUserSceneMargin, 72, inner, 176));
    // The badge is offset from x 88 by payPicLeft less kPayPicAlone.
    payPic->setFrame(Rect(88 + payPicLeft - kPayPicAlone, 40, 50, 18));
    // The copy button sits 8 points after the name's fitted width and never further right than 56
    // points from the card's edge. Example: a name 100 wide gives x 196, and the cap at inner 345
    // is 289.
    copyBtn->setFrame(Rect(std::min(inner - 56, 88 + nameL->sizeThatFits({0, 0}).width + 8), 58, 44, 22));
    topUpBtn->setFrame(Rect(inner - 64 - kUserSceneMargin, 18, 64, 28));
    std::shared_ptr<Label> values[] = {ptbL, djqL, xinL};
    // Three equal columns: 115 points each at inner 345.
    const double column = inner / 3;
    for (int i = 0; i < 3; ++i) {
        values[i]->setFrame(Rect(column * i, 112, column, 26));
        // A caption that cannot be found is skipped rather than placed.
        if (View* caption = userView->viewWithTag(2000 + i)) {
            caption->setFrame(Rect(column * i, 138, column, 20));
        }
        balanceBtns[i]->setFrame(Rect(column * i, 106, column, 60));
    }

    // Each card starts 12 points below the one before. At width 375: user card 72 to 248, coupon
    // 260 to 320, shortcuts 332 to 416, info 428 to 620, settings 632 to 776.
    couponView->setFrame(Rect(kUserSceneMargin, userView->frame().maxY() + 12, inner, 60));
    couponMoneyL->setFrame(Rect(inner - 160 - kUserSceneMargin, 6, 160, 30));
    couponNumL->setFrame(Rect(inner - 160 - kUserSceneMargin, 34, 160, 18));
    couponBtn->setFrame(couponView->bounds());

    btnsView->setFrame(Rect(kUserSceneMargin, couponView->frame().maxY() + 12, inner, 84));
    const double slot = inner / 4;
    for (int i = 0; i < 4; ++i) {
        shortcutBtns[i]->setFrame(Rect(slot * i, 6, slot, 72));
    }
    // Puts the badge on the top right of the second shortcut's icon. At slot 86.25 it lands at x
    // 137.375.
    msgNumL->setFrame(Rect(slot + slot / 2 + 8, 8, 16, 16));

    infoView->setFrame(Rect(kUserSceneMargin, btnsView->frame().maxY() + 12, inner, 4 * kUserSceneRowHeight));
    // Sorts infoView's children by kind. Buttons stretch to the full row, chevrons move to the
    // right edge, and any non-button at an x other than 15 goes to the value column. A new subview
    // added to this card is moved by the same rule.
    for (const auto& sub : infoView->subviews()) {
        if (auto* button = dynamic_cast<Button*>(sub.get())) {
            button->setFrame(Rect(0, button->frame().origin.y, inner, kUserSceneRowHeight));
        } else if (sub->tag() == 1000) {
            // At inner 345 the chevron sits at 322, 12 points wide.
            sub->setFrame(Rect(inner - kUserSceneMargin - 8, sub->frame().origin.y, 12, kUserSceneRowHeight));
        } else if (sub->frame().origin.x != kUserSceneMargin) {
            // At inner 345 the value column runs from 150 to 310, ending before the chevron at
            // 322.
            sub->setFrame(Rect(inner - kUserSceneMargin - 180, sub->frame().origin.y, 160, kUserSceneRowHeight));
        }
    }

    setView->setFrame(Rect(kUserSceneMargin, infoView->frame().maxY() + 12, inner, 3 * kUserSceneRowHeight));
    autoLoginBtn->setFrame(Rect(inner - kUserSceneMargin - 52, 10, 52, 28));
    suspendStatusBtn->setFrame(Rect(inner - kUserSceneMargin - 52, kUserSceneRowHeight + 10, 52, 28));
    // The version text is right-aligned in the third row, 160 points wide.
    versionL->setFrame(Rect(inner - kUserSceneMargin - 160, 2 * kUserSceneRowHeight, 160, kUserSceneRowHeight));

    logoutBtn->setFrame(Rect(kUserSceneMargin, setView->frame().maxY() + 20, inner, 46));
    // The content ends 30 points below the logout button. At width 375 the button spans 796 to
    // 842, so the height is 872.
    scrollView->setContentSize(Size{width, logoutBtn->frame().maxY() + 30});
}
