/*
 * Runs the Mine page: viewDidLoad builds a DVSuUserScene into the view, fills its fixed parts,
 * wires each control to a page method, and requests the home profile. Each well-formed reply is
 * stored as m_dic and drawn by setUpUI, and every later viewWillAppear requests it again. Pop-ups
 * for binding, unbinding, real-name verification, password reset and the detail web page are made
 * on first use, kept, and shown centred on one shared dimming cover. Every callback that reaches
 * back into the page holds it weakly, so a page that has gone ignores late replies, timers and
 * callbacks from the pages it opened.
 */
#include "platform_sdk/usercenter/DVSuUserVC.h"

#include "oskit/app/Pasteboard.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/ValueReader.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIButtonDVImageTitleSpacing.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/UIImageViewDVExtension.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/usercenter/DVSuBangView.h"
#include "platform_sdk/usercenter/DVSuBillVC.h"
#include "platform_sdk/usercenter/DVSuJieView.h"
#include "platform_sdk/usercenter/DVSuOrderVC.h"
#include "platform_sdk/usercenter/DVSuScenes.h"
#include "platform_sdk/usercenter/DVSuSubNameVC.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVUserCentreExit.h"
#include "platform_sdk/usercenter/DVUserMsgVC.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVLoginWebView.h"
#include "platform_sdk/views/DVSuForgetView.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {

// Shared by every Mine page in the process and empty until setTopUpMaker is called; while it is
// empty, goToTopUp only logs.
DVSuUserVC::TopUpMaker g_topUpMaker;

Color userVCHex(const char* text) {
    return UIColorDVHex::colorWithHexString(text);
}

// Text colour for the bound-phone and verified states; the unbound and unverified states use
// kInactiveColor instead.
const Color kUserVCDarkGrey = Color::gray(1.0 / 3);

// Reads every member of the home reply the page shows, each of its type; the page then reads them
// from the kept "c" as they are. A success without its data is as unreadable as one of the wrong
// shape.
bool readHome(const oskit::ValueReader& reply) {
    // The values read here are thrown away. The function serves only as the shape check that
    // loadData passes to DVReply::readSuccess before it keeps "c".
    const oskit::ValueReader data = DVReply::requiredObject(reply, "c");
    const oskit::ValueReader user = data.object("uinfo");
    for (const char* key :
         {"avatar", "vippic", "paypic", "nicename", "user_login", "money", "djq", "starcoin", "mobile"}) {
        user.text(key);
    }
    user.boolean("ismobile");
    user.boolean("id_card");
    user.wholeNumber("weidu");
    const oskit::ValueReader coupon = data.object("coupon");
    coupon.text("money");
    coupon.text("count");
    return true;
}

// Loads the named nib and downcasts its view. std::dynamic_pointer_cast yields null when the view
// is not a PopUp.
template <typename PopUp>
std::shared_ptr<PopUp> loadPopUp(const char* nib) {
    return std::dynamic_pointer_cast<PopUp>(UIViewExtension::ViewFromXib(nib));
}

}  // namespace

// Replaces the maker for every page; the next goToTopUp call uses the new one.
void DVSuUserVC::setTopUpMaker(TopUpMaker maker) {
    g_topUpMaker = std::move(maker);
}

DVSuUserVC::DVSuUserVC() = default;
DVSuUserVC::~DVSuUserVC() = default;

// Needs the page to be owned by a shared_ptr already. The static cast relies on this object being
// a DVSuUserVC.
std::weak_ptr<DVSuUserVC> DVSuUserVC::weakSelf() {
    return std::static_pointer_cast<DVSuUserVC>(shared_from_this());
}

void DVSuUserVC::viewDidLoad() {
    ViewController::viewDidLoad();
    // The scene is built only after the base class has loaded the view, because initUI builds into
    // view().
    initUI();
}

void DVSuUserVC::initUI() {
    // m_scene must exist before any of the calls below; setIsBang, setIsRz and layout all
    // dereference it.
    m_scene = std::make_unique<DVSuUserScene>(view());
    DVSuUserScene& s = *m_scene;
    s.versionL->setText(DVEndpoints::sdkVersion());
    s.onePic->setImage(UIImageDVColor::imageWithColor(userVCHex(kHeaderColor)));
    // The switch reads as "auto login on", so its selected state is the inverse of the stored
    // isNotAutoLogin flag.
    s.autoLoginBtn->setSelected(!ShareVale::sharedInstance()->isNotAutoLogin());
    s.suspendStatusBtn->setSelected(!ShareVale::sharedInstance()->isHideSuspend);
    // Until a reply arrives, the page shows the unbound and unverified texts, no unread badge and
    // no VIP badge. The first layout uses the default m_payPicLeft (kPayPicAlone, 5).
    setIsBang(false);
    setIsRz(false);
    s.msgNumL->setHidden(true);
    s.vipPic->setHidden(true);
    connectActions();
    s.layout(view().bounds().size.width, m_payPicLeft);
    loadData();
}

void DVSuUserVC::connectActions() {
    DVSuUserScene& s = *m_scene;
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    // Each control calls one action of the page, held weakly.
    const auto connect = [weak](Button& button, void (DVSuUserVC::*action)()) {
        button.addAction(
            [weak, action](Control&) {
                if (auto page = weak.lock()) {
                    (page.get()->*action)();
                }
            },
            TouchUpInside);
    };
    connect(*s.backBtn, &DVSuUserVC::goBack);
    connect(*s.copyBtn, &DVSuUserVC::doCopy);
    connect(*s.topUpBtn, &DVSuUserVC::goToTopUp);
    connect(*s.balanceBtns[0], &DVSuUserVC::goToPtbVc);
    connect(*s.balanceBtns[1], &DVSuUserVC::goToBillVc);
    connect(*s.balanceBtns[2], &DVSuUserVC::goToStarsVc);
    connect(*s.couponBtn, &DVSuUserVC::goToCouponVc);
    connect(*s.phoneRow, &DVSuUserVC::showBangView);
    connect(*s.rzRow, &DVSuUserVC::goToRz);
    connect(*s.pwdRow, &DVSuUserVC::showForgetView);
    connect(*s.subRow, &DVSuUserVC::goToSubNameVC);
    connect(*s.autoLoginBtn, &DVSuUserVC::doAutoLoginBtnClick);
    connect(*s.suspendStatusBtn, &DVSuUserVC::doShowOrHideSuspenBtn);
    connect(*s.logoutBtn, &DVSuUserVC::doLogout);
    // A tap on the title-level badge opens its explanation page.
    s.payPic->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto page = weak.lock()) {
            page->goToWebVc();
        }
    }));
}

void DVSuUserVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    // The scroll view and scene are fitted to the view on every appearance; the one-time styling
    // inside runs only once.
    layoutOnce();
    // The data came with the first build; every later return shows what other pages changed.
    if (!m_isFirst) {
        // m_isFirst turns true at the first appearance, so here it means "has appeared before".
        // The first appearance skips the load because initUI has just started one.
        m_isFirst = true;
    } else {
        loadData();
    }
}

void DVSuUserVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The bar is hidden only while this page shows, so pages pushed from it get their bar back.
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(false);
    }
}

// Frame and layout are redone on each call. The shadows and the shortcut actions below are applied
// only on the first call, guarded by m_isLayout.
void DVSuUserVC::layoutOnce() {
    m_scene->scrollView->setFrame(view().bounds());
    m_scene->layout(view().bounds().size.width, m_payPicLeft);
    if (m_isLayout) {
        return;
    }
    m_isLayout = true;
    DVSuUserScene& s = *m_scene;
    UIViewExtension::setShadowWithCornerRadius(*s.userView, 10, 3, Size{0, 2});
    for (View* card : {s.couponView.get(), s.btnsView.get(), s.infoView.get(), s.setView.get()}) {
        UIViewExtension::setShadowWithRadius(*card, 10);
    }
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    for (const auto& button : s.shortcutBtns) {
        // Each shortcut's tag is captured by value, and goToOtherVC chooses the destination from
        // it.
        const int tag = button->tag();
        button->addAction(
            [weak, tag](Control&) {
                if (auto page = weak.lock()) {
                    page->goToOtherVC(tag);
                }
            },
            TouchUpInside);
        UIButtonDVImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*button, 0, 4);
    }
}

void DVSuUserVC::toast(const std::optional<std::string>& text) {
    QZNMessage::showMessage(text, view());
}

// Returns a member of the stored reply's "uinfo" as text. setUpUI, the copy action, top-up, the
// sub-account page and the phone label all read through it.
std::string DVSuUserVC::uinfoText(const char* key) const {
    return DVTextOf(m_dic["uinfo"][key]);
}

void DVSuUserVC::loadData() {
    const std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // The request carries the session's user, app, game, sub-account and channel identifiers.
    oskit::Value request = oskit::Value::dictionary({});
    request.set("username", session->userName());
    request.set("appid", session->appID());
    request.set("gid", session->gameID());
    request.set("xiaohao_id", session->xiaohao_id);
    request.set("cpsId", session->chanelid());
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kUserHome, request,
        [weak](const oskit::Value& reply) {
            auto page = weak.lock();
            if (!page) {
                return;
            }
            if (!DVReply::isSuccess(reply, "a")) {
                DVToast(page->view(), DVReply::message(reply, "b"));
                return;
            }
            if (!DVReply::readSuccess(reply, readHome)) {
                // Kept as it was, as after a lost request: a half-read profile is no profile.
                page->toast(std::string(DVReply::kServerErrorText));
                return;
            }
            // Stored only after readHome has accepted it, so setUpUI and later actions read a
            // reply of the checked shape.
            page->m_dic = reply["c"];
            page->setUpUI();
        },
        [weak](const oskit::net::HttpError&) {
            if (auto page = weak.lock()) {
                page->toast(std::string(DVReply::kServerErrorText));
            }
        });
}

void DVSuUserVC::setUpUI() {
    DVSuUserScene& s = *m_scene;
    const oskit::Value& u = m_dic["uinfo"];
    UIImageViewDVExtension::setGameIconWithUrlStr(*s.iconView, uinfoText("avatar"), "dv_noPic.png");
    // For example, a non-empty vippic shows the VIP badge and moves the title badge to 60; an
    // empty one hides it and uses 5. The layout at the end applies this.
    const std::string vip = uinfoText("vippic");
    if (!vip.empty()) {
        s.vipPic->setHidden(false);
        UIImageViewDVExtension::setGameIconWithUrlStr(*s.vipPic, vip, "");
        m_payPicLeft = DVSuUserScene::kPayPicBesideVip;
    } else {
        s.vipPic->setHidden(true);
        m_payPicLeft = DVSuUserScene::kPayPicAlone;
    }
    UIImageViewDVExtension::setGameIconWithUrlStr(*s.payPic, uinfoText("paypic"), "");
    // The sub-account name comes from the session, not from the reply.
    s.xiaohao_nickL->setText("小号名：" + DVTextOf(ShareVale::sharedInstance()->xiaohao_nickName));
    const std::string nick = uinfoText("nicename");
    // An empty nickname shows a fixed placeholder instead.
    s.nickL->setText(nick.empty() ? "昵称" : nick);
    s.nameL->setText("账号：" + uinfoText("user_login"));
    s.ptbL->setText(uinfoText("money"));
    s.djqL->setText(uinfoText("djq"));
    s.xinL->setText(uinfoText("starcoin"));
    // setIsBang(true) reads "mobile" through uinfoText, so it depends on m_dic having been stored
    // before setUpUI runs.
    setIsBang(u["ismobile"].boolValue());
    setIsRz(u["id_card"].boolValue());
    s.couponMoneyL->setText("￥" + DVTextOf(m_dic["coupon"]["money"]));
    // Applies a separate font to the first character, the currency sign.
    s.couponMoneyL->setFirstCharacterFont(Font::named("PingFangSC-Medium", 14));
    s.couponNumL->setText("共" + DVTextOf(m_dic["coupon"]["count"]) + "张");
    // A count below 1 hides the badge. A count of 3, for example, shows "3", which goToMessages
    // later counts down.
    if (u["weidu"].intValue() < 1) {
        s.msgNumL->setHidden(true);
    } else {
        s.msgNumL->setHidden(false);
        s.msgNumL->setText(uinfoText("weidu"));
    }
    // Laid out again because m_payPicLeft may have changed above.
    s.layout(view().bounds().size.width, m_payPicLeft);
}

// The "去绑定" text written here for the unbound state is the marker that showForgetView checks
// before it allows a password reset.
void DVSuUserVC::setIsBang(bool bound) {
    m_isBang = bound;
    DVSuUserScene& s = *m_scene;
    if (bound) {
        s.mobileTitleL->setText("更换手机号");
        s.mobileL->setText(uinfoText("mobile"));
        s.mobileL->setTextColor(kUserVCDarkGrey);
    } else {
        s.mobileTitleL->setText("手机绑定");
        s.mobileL->setText("去绑定");
        s.mobileL->setTextColor(userVCHex(kInactiveColor));
    }
}

// Once this is true, goToRz stops offering the verification pop-up.
void DVSuUserVC::setIsRz(bool verified) {
    m_isRz = verified;
    m_scene->rzL->setText(verified ? "已认证" : "未认证");
    m_scene->rzL->setTextColor(verified ? kUserVCDarkGrey : userVCHex(kInactiveColor));
}

// The clipboard gets the account line, then the sub-account name on the next line.
void DVSuUserVC::doCopy() {
    oskit::Pasteboard::general().setString("账号：" + uinfoText("user_login") + "\n" +
                                           DVTextOf(ShareVale::sharedInstance()->xiaohao_nickName));
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    Window* w = view().window();
    // The toast is posted after kCopyToastDelay (0.1 s) on the window's run loop, or on the main
    // loop when the view is not in a window.
    oskit::RunLoop& loop = w ? w->runLoop() : oskit::RunLoop::main();
    loop.postDelayed(kCopyToastDelay, [weak] {
        if (auto page = weak.lock()) {
            page->toast(std::string("账号复制成功"));
        }
    });
}

void DVSuUserVC::doLogout() {
    if (m_logoutBlock) {
        // Runs a copy, so the block can replace or clear m_logoutBlock while it runs without
        // destroying the function that is executing.
        const std::function<void()> block = m_logoutBlock;
        block();
    }
}

void DVSuUserVC::goBack() {
    DVUserCentreExit::closeFrom(*this);
}

// With no navigation controller it only logs. setUp runs before the push, so the page is
// configured before it appears.
void DVSuUserVC::pushScene(const std::string& identifier, const std::function<void(ViewController&)>& setUp) {
    NavigationController* navigation = navigationController();
    if (!navigation) {
        oskit::nsLog("The Mine page has no navigation controller to push %s on", identifier.c_str());
        return;
    }
    // A scene that is not registered is logged by the registry; nothing opens.
    std::shared_ptr<ViewController> page = DVSuScenes::instantiate(identifier);
    if (!page) {
        return;
    }
    if (setUp) {
        setUp(*page);
    }
    navigation->pushViewController(page, true);
}

void DVSuUserVC::goToCouponVc() {
    pushScene("DVSuCouponVC", {});
}

// All three balance columns open the same records page. The dynamic_cast leaves the page at its
// defaults if the registry returns another type.
void DVSuUserVC::goToPtbVc() {
    pushScene(DVSuBillVC::kIdentifier, [](ViewController& page) {
        if (auto* bill = dynamic_cast<DVSuBillVC*>(&page)) {
            bill->setIsPtb(true);
        }
    });
}

// The records page's default: cash vouchers.
void DVSuUserVC::goToBillVc() {
    pushScene(DVSuBillVC::kIdentifier, {});
}

void DVSuUserVC::goToStarsVc() {
    pushScene(DVSuBillVC::kIdentifier, [](ViewController& page) {
        if (auto* bill = dynamic_cast<DVSuBillVC*>(&page)) {
            bill->setIsStars(true);
        }
    });
}

void DVSuUserVC::goToSubNameVC() {
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    // The avatar is read when the button is tapped and copied into the setup.
    const std::string avatar = uinfoText("avatar");
    pushScene("DVSuSubNameVC", [weak, avatar](ViewController& page) {
        auto* subNames = dynamic_cast<DVSuSubNameVC*>(&page);
        if (!subNames) {
            return;
        }
        subNames->setIconUrl(avatar);
        // Logging out there is logging out here.
        subNames->setLogoutBlock([weak] {
            if (auto self = weak.lock()) {
                self->doLogout();
            }
        });
    });
}

void DVSuUserVC::goToTopUp() {
    NavigationController* navigation = navigationController();
    // Both the maker and a navigation controller are needed; the log message names whichever is
    // missing.
    if (!g_topUpMaker || !navigation) {
        oskit::nsLog("The top-up page cannot open: %s",
                     g_topUpMaker ? "no navigation controller" : "not registered");
        return;
    }
    const oskit::Value data =
        oskit::Value::dictionary({{"avatar", uinfoText("avatar")}, {"money", uinfoText("money")}});
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    // The callback writes the new balance straight into the coins label without reloading the
    // profile. A null page from the maker opens nothing.
    std::shared_ptr<ViewController> page = g_topUpMaker(data, [weak](const oskit::Value& money) {
        if (auto self = weak.lock()) {
            self->m_scene->ptbL->setText(DVTextOf(money));
        }
    });
    if (page) {
        navigation->pushViewController(page, true);
    }
}

View& DVSuUserVC::coverView() {
    // Made once, sized to the view at that moment, black at kCoverAlpha (0.2).
    if (!m_coverView) {
        m_coverView = std::make_shared<View>(view().bounds());
        m_coverView->setBackgroundColor(Color::black().withAlpha(kCoverAlpha));
    }
    return *m_coverView;
}

void DVSuUserVC::showOnCover(View& popUp) {
    View& cover = coverView();
    // The cover is refitted on each show in case the view has resized since it was made. The
    // pop-up is then centred on it.
    cover.setFrame(view().bounds());
    popUp.setCenter(Point{cover.bounds().size.width / 2, cover.bounds().size.height / 2});
    cover.addSubview(popUp.shared_from_this());
    view().addSubview(cover.shared_from_this());
}

DVLoginRzView& DVSuUserVC::rzView() {
    // Made once. Success marks the page verified without a reload, and the detail link opens the
    // web view inside this pop-up.
    if (!m_rzView) {
        m_rzView = loadPopUp<DVLoginRzView>(DVLoginRzView::kNibName);
        m_rzView->setIsShowCover(true);
        std::weak_ptr<DVSuUserVC> weak = weakSelf();
        m_rzView->setRzBlock([weak] {
            if (auto page = weak.lock()) {
                page->toast(std::string("认证成功"));
                page->setIsRz(true);
            }
        });
        m_rzView->setGoToDetail([weak] {
            if (auto page = weak.lock()) {
                page->goToDetailWebVc();
            }
        });
    }
    return *m_rzView;
}

DVSuForgetView& DVSuUserVC::forgetView() {
    if (!m_forgetView) {
        // This pop-up gets no callback, so a reset leaves the page unchanged.
        m_forgetView = loadPopUp<DVSuForgetView>(DVSuForgetView::kNibName);
        m_forgetView->setIsShowCover(true);
    }
    return *m_forgetView;
}

DVSuBangView& DVSuUserVC::bangView() {
    if (!m_bangView) {
        m_bangView = loadPopUp<DVSuBangView>(DVSuBangView::kNibName);
        std::weak_ptr<DVSuUserVC> weak = weakSelf();
        // The order matters: setIsBang(true) first writes the reply's stored number, and the
        // masked number from the pop-up then replaces it.
        m_bangView->setBackBlock([weak](const std::string& masked) {
            if (auto page = weak.lock()) {
                page->toast(std::string("绑定成功"));
                page->setIsBang(true);
                page->m_scene->mobileL->setText(masked);
            }
        });
    }
    return *m_bangView;
}

DVSuJieView& DVSuUserVC::jieView() {
    if (!m_jieView) {
        m_jieView = loadPopUp<DVSuJieView>(DVSuJieView::kNibName);
        std::weak_ptr<DVSuUserVC> weak = weakSelf();
        // Unbinding restores the "去绑定" state, which blocks the password reset again.
        m_jieView->setBackBlock([weak] {
            if (auto page = weak.lock()) {
                page->toast(std::string("解绑成功"));
                page->setIsBang(false);
            }
        });
    }
    return *m_jieView;
}

DVLoginWebView& DVSuUserVC::webView() {
    if (!m_webView) {
        m_webView = loadPopUp<DVLoginWebView>(DVLoginWebView::kNibName);
    }
    return *m_webView;
}

void DVSuUserVC::showBangView() {
    // A bound phone opens the unbind pop-up; otherwise the bind pop-up opens.
    if (m_isBang) {
        showOnCover(jieView());
    } else {
        showOnCover(bangView());
    }
}

void DVSuUserVC::goToRz() {
    // When already verified, the row does nothing.
    if (!m_isRz) {
        showOnCover(rzView());
    }
}

void DVSuUserVC::showForgetView() {
    // Decided by the label text that setIsBang(false) writes, not by m_isBang.
    if (m_scene->mobileL->text() == "去绑定") {
        toast(std::string("请先绑定手机号"));
        return;
    }
    showOnCover(forgetView());
}

void DVSuUserVC::doAutoLoginBtnClick() {
    Button& button = *m_scene->autoLoginBtn;
    // Toggles, then stores the inverse. For example, selected becoming unselected stores
    // isNotAutoLogin = true.
    button.setSelected(!button.isSelected());
    ShareVale::sharedInstance()->setIsNotAutoLogin(!button.isSelected());
}

void DVSuUserVC::doShowOrHideSuspenBtn() {
    Button& button = *m_scene->suspendStatusBtn;
    if (!button.isSelected()) {
        // Switching it on again does not bring the floating button back in this run (the alert
        // said so when it was switched off).
        button.setSelected(true);
        return;
    }
    // Only switching the control off asks first. "确定" clears the switch and sets isHideSuspend;
    // "取消" leaves it selected.
    auto alert = std::make_shared<AlertController>("温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    alert->addAction({"确定", AlertActionStyle::Default, [weak](const AlertAction&) {
                          if (auto page = weak.lock()) {
                              page->m_scene->suspendStatusBtn->setSelected(false);
                              ShareVale::sharedInstance()->isHideSuspend = true;
                          }
                      }});
    alert->addAction({"取消", AlertActionStyle::Cancel, {}});
    present(alert, true);
}

// Tag 10 opens the session's box URL, and does nothing when that URL is empty. 11 opens the
// messages and 12 the chat page. Any other tag pushes the bookings page DVSuOrderVC.
void DVSuUserVC::goToOtherVC(int tag) {
    switch (tag) {
        case 10: {
            const std::string box = DVTextOf(ShareVale::sharedInstance()->iosWapBoxUrl);
            if (!box.empty()) {
                oskit::UrlOpener::shared().openURL(box);
            }
            break;
        }
        case 11:
            goToMessages();
            break;
        case 12: {
            std::shared_ptr<ViewController> chat =
                DVSuWebPage::instantiate({"智能客服", DVSettings::current().chatPageURL, true, false});
            if (chat && navigationController()) {
                navigationController()->pushViewController(chat, true);
            }
            break;
        }
        default:
            if (navigationController()) {
                navigationController()->pushViewController(std::make_shared<DVSuOrderVC>(), true);
            }
            break;
    }
}

void DVSuUserVC::goToMessages() {
    if (!navigationController()) {
        return;
    }
    auto page = std::make_shared<DVUserMsgVC>();
    std::weak_ptr<DVSuUserVC> weak = weakSelf();
    // Each confirmed read lowers the badge; at the last one it goes.
    page->setRefreshBlock([weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        Label& badge = *self->m_scene->msgNumL;
        // The badge's own text is the count. For example, "3" becomes "2", and "1" becomes "0" and
        // the badge is hidden.
        const std::int64_t count = oskit::Value(badge.text()).intValue();
        badge.setText(std::to_string(count - 1));
        if (count == 1) {
            badge.setHidden(true);
        }
    });
    navigationController()->pushViewController(page, true);
}

void DVSuUserVC::goToWebVc() {
    // Opens the title-level explanation page at baseURL plus "Agreement/tx"; nothing opens without
    // a page or a navigation controller.
    std::shared_ptr<ViewController> page =
        DVSuWebPage::instantiate({"用户头衔等级说明", DVEndpoints::baseURL() + "Agreement/tx", true, false});
    if (page && navigationController()) {
        navigationController()->pushViewController(page, true);
    }
}

void DVSuUserVC::goToDetailWebVc() {
    // The web view is reused, sized to the verification pop-up and added inside it, so it covers
    // that pop-up. rzView() creates the pop-up if it does not exist yet.
    DVLoginWebView& page = webView();
    page.setName("防沉迷系统详情");
    page.setIsShowMore(false);
    page.setFrame(rzView().bounds());
    page.setUrl(DVEndpoints::baseURL() + "Agreement/Information2");
    rzView().addSubview(page.shared_from_this());
}
