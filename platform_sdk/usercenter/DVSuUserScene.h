#pragma once

#include <array>
#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ScrollView.h"

// The Mine page's scene: its views in place on a scroll view (the outlets the page fills) and the
// controls its actions hang on. Pure layout; the page connects and fills it.
struct DVSuUserScene {
    static constexpr int kFirstShortcutTag = 10;
    // Leading offsets of the title-level badge: beside the VIP badge, or alone.
    static constexpr double kPayPicBesideVip = 60;
    static constexpr double kPayPicAlone = 5;

    // Builds the scene into `root`.
    explicit DVSuUserScene(oskit::ui::View& root);
    // Places what depends on the root's width and on `payPicLeft`.
    void layout(double width, double payPicLeft);

    std::shared_ptr<oskit::ui::ScrollView> scrollView;
    std::shared_ptr<oskit::ui::ImageView> onePic, twoPic;
    std::shared_ptr<oskit::ui::Button> backBtn;
    std::shared_ptr<oskit::ui::Label> titleL;

    std::shared_ptr<oskit::ui::View> userView;
    std::shared_ptr<oskit::ui::ImageView> iconView, vipPic, payPic;
    std::shared_ptr<oskit::ui::Label> nickL, nameL, xiaohao_nickL;
    std::shared_ptr<oskit::ui::Button> copyBtn, topUpBtn;
    // Balance columns: coins, vouchers, star coins (the button covers its column).
    std::shared_ptr<oskit::ui::Label> ptbL, djqL, xinL;
    std::array<std::shared_ptr<oskit::ui::Button>, 3> balanceBtns;

    std::shared_ptr<oskit::ui::View> couponView;
    std::shared_ptr<oskit::ui::Label> couponMoneyL, couponNumL;
    std::shared_ptr<oskit::ui::Button> couponBtn;

    std::shared_ptr<oskit::ui::View> btnsView;
    std::array<std::shared_ptr<oskit::ui::Button>, 4> shortcutBtns;
    std::shared_ptr<oskit::ui::Label> msgNumL;

    std::shared_ptr<oskit::ui::View> infoView;
    std::shared_ptr<oskit::ui::Label> mobileTitleL, mobileL, rzL;
    std::shared_ptr<oskit::ui::Button> phoneRow, rzRow, pwdRow, subRow;

    std::shared_ptr<oskit::ui::View> setView;
    std::shared_ptr<oskit::ui::Button> autoLoginBtn, suspendStatusBtn;
    std::shared_ptr<oskit::ui::Label> versionL;
    std::shared_ptr<oskit::ui::Button> logoutBtn;
};
