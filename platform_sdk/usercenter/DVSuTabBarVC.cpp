/*
 * Builds the user centre as a tab bar over a fixed table of five tabs, each with its title,
 * pictures and a maker for its page. registerInterfaces puts the centre's scenes and views in the
 * interface registry and gives the floating button a maker that builds this bar with its logout
 * block. When the view loads, the task and service addresses are built once and stored. Each page
 * the makers return is wrapped in its own SDK navigation controller. A dismissal reaches the base
 * class only when something is presented or after logout() has set m_isShouldDismiss.
 */
#include "platform_sdk/usercenter/DVSuTabBarVC.h"

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/URLEncode.h"
#include "platform_sdk/usercenter/DVSuBangView.h"
#include "platform_sdk/usercenter/DVSuBillVC.h"
#include "platform_sdk/usercenter/DVSuCouponVC.h"
#include "platform_sdk/usercenter/DVSuJieView.h"
#include "platform_sdk/usercenter/DVSuPtbVC.h"
#include "platform_sdk/usercenter/DVSuScenes.h"
#include "platform_sdk/usercenter/DVSuStrategyVC.h"
#include "platform_sdk/usercenter/DVSuSubNameVC.h"
#include "platform_sdk/usercenter/DVSuUserVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "platform_sdk/usercenter/DVSuWelfareVC.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVLoginWebView.h"
#include "platform_sdk/views/DVSuForgetView.h"

using namespace oskit::ui;

namespace {

// A query value: the session's texts go into the address escaped, so none of them can add or
// change a parameter.
std::string queryValue(const std::string& text) {
    // A '&' or '=' in a session value becomes a percent escape rather than a parameter separator.
    return oskit::percentEscaped(text, "-._~");
}

std::shared_ptr<ViewController> webPage(const char* name, const std::string& url) {
    // instantiate returns null when the scene is not registered, and the tab is then left out.
    auto page = DVSuScenes::instantiate<DVSuWebVC>(DVSuWebVC::kIdentifier);
    if (!page) {
        return nullptr;
    }
    page->setName(name);
    page->setUrl(url);
    return page;
}

std::shared_ptr<ViewController> minePage(DVSuTabBarVC& bar) {
    auto page = DVSuScenes::instantiate<DVSuUserVC>(DVSuUserVC::kIdentifier);
    if (!page) {
        return nullptr;
    }
    // Taken weakly so the Mine page's block does not keep the bar alive. The bar must already be
    // owned by a shared_ptr, as the floating button's maker builds it.
    std::weak_ptr<DVSuTabBarVC> weak = std::static_pointer_cast<DVSuTabBarVC>(bar.shared_from_this());
    page->setLogoutBlock([weak] {
        if (auto centre = weak.lock()) {
            // The bar's own logout sets the flag that lets its dismissal through.
            centre->logout();
        }
    });
    return page;
}

}  // namespace

const std::vector<DVSuTabBarVC::TabPage>& DVSuTabBarVC::tabPages() {
    // One line per tab.
    static const std::vector<TabPage> tabs = {
        {"我的", "dv_tabbar_one0", "dv_tabbar_one1", [](DVSuTabBarVC& bar) { return minePage(bar); }},
        {"福利", "dv_tabbar_two0", "dv_tabbar_two1", [](DVSuTabBarVC&) { return std::make_shared<DVSuWelfareVC>(); }},
        {"任务", "dv_tabbar_three0", "dv_tabbar_three1",
         [](DVSuTabBarVC& bar) { return webPage("任务", bar.taskURL()); }},
        {"攻略", "dv_tabbar_four0", "dv_tabbar_four1",
         [](DVSuTabBarVC&) { return std::make_shared<DVSuStrategyVC>(); }},
        {"客服", "dv_tabbar_five0", "dv_tabbar_five1",
         [](DVSuTabBarVC& bar) { return webPage("客服", bar.serviceURL()); }},
    };
    return tabs;
}

void DVSuTabBarVC::registerInterfaces() {
    InterfaceRegistry& registry = InterfaceRegistry::shared();
    // The Mine page is registered under this bar's storyboard name, where minePage looks for it.
    registry.registerController(kStoryboard, DVSuUserVC::kIdentifier, [] { return std::make_shared<DVSuUserVC>(); });
    // The coupon card's coupon centre.
    DVSuCouponVC::registerInterfaces();
    // The balances' money records.
    DVSuBillVC::registerInterfaces();
    // The sub-account row's page.
    DVSuSubNameVC::registerInterfaces();
    registry.registerView(DVSuBangView::kNibName, [] { return std::make_shared<DVSuBangView>(); });
    registry.registerView(DVSuJieView::kNibName, [] { return std::make_shared<DVSuJieView>(); });
    registry.registerView(DVSuForgetView::kNibName, [] { return std::make_shared<DVSuForgetView>(); });
    registry.registerView(DVLoginRzView::kNibName, [] { return std::make_shared<DVLoginRzView>(); });
    registry.registerView(DVLoginWebView::kNibName, [] { return std::make_shared<DVLoginWebView>(); });
    // The balance card's top-up.
    DVSuUserVC::setTopUpMaker(
        [](const oskit::Value& dataDic, std::function<void(const oskit::Value&)> refresh) {
            auto page = DVSuScenes::instantiate<DVSuPtbVC>(DVSuPtbVC::kIdentifier);
            if (page) {
                page->setDataDic(dataDic);
                page->setDoRefreshBlock(
                    [refresh](const std::string& balance) { refresh(oskit::Value(balance)); });
            }
            return std::shared_ptr<ViewController>(page);
        });
    // Each opening builds a new bar that carries the floating button's logout block.
    QZNHelperBtn::setUserCentreMaker(
        [](std::function<void()> logoutBlock) -> std::shared_ptr<ViewController> {
            auto centre = std::make_shared<DVSuTabBarVC>();
            centre->setLogoutBlock(std::move(logoutBlock));
            return centre;
        });
}

std::string DVSuTabBarVC::taskSign(const std::string& userName, const std::string& time) {
    // Signs the raw user name and time, not their escaped forms. Example: user "abc" and time T
    // sign "username=abc&appkey=KEY&logintime=T".
    return URLEncode::md5String("username=" + userName + "&appkey=" + DVSettings::current().taskPageKey +
                                "&logintime=" + time);
}

std::string DVSuTabBarVC::taskPageURL(const std::string& time) {
    const std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    const std::string user = session->userName().description();
    // The device parameter is always "ios", and imel carries the device's advertising identifier.
    return DVEndpoints::baseURL() + "Agreement/rw?username=" + queryValue(user) +
           "&device=ios&imel=" + queryValue(oskit::DeviceFacts::current().advertisingIdentifier) +
           "&gameid=" + queryValue(session->gameID().description()) + "&logintime=" + queryValue(time) +
           "&sign=" + taskSign(user, time);
}

std::string DVSuTabBarVC::customerServiceURL() {
    const std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    return DVEndpoints::baseURL() + "sdkservicesdk/sdk_kefu_index?username=" +
           queryValue(session->userName().description()) + "&type=ios&cpsId=" +
           queryValue(session->chanelid().description()) + "&appid=" + queryValue(session->appID().description());
}

DVSuTabBarVC::DVSuTabBarVC() = default;

void DVSuTabBarVC::viewDidLoad() {
    TabBarController::viewDidLoad();
    styleTabBar();
    addChildVcs();
}

void DVSuTabBarVC::styleTabBar() {
    const Color hairline = Color{250.0 / 255, 250.0 / 255, 250.0 / 255, 1};
    setBarTintColor(Color::white());
    // The bar's tint is the brand blue.
    setTintColor(UIColorDVHex::colorWithHexString(kBrandColor));
    // A one-colour image in near-white 250/255 serves as the bar's top line.
    setShadowImage(UIImageDVColor::imageWithColor(hairline));
    view().setBackgroundColor(Color::white());
}

void DVSuTabBarVC::addChildVcs() {
    // Computed once per opening: a later opening signs with its own time.
    m_taskURL = taskPageURL(URLEncode::getNowTimeTimestamp());
    m_serviceURL = customerServiceURL();
    std::vector<std::shared_ptr<ViewController>> navigations;
    for (const TabPage& tab : tabPages()) {
        // Each maker receives this bar, so the web tabs can read the stored addresses.
        std::shared_ptr<ViewController> page = tab.make(*this);
        // A page that is not registered is logged by the registry; its tab is left out.
        if (!page) {
            continue;
        }
        page->tabBarItem().title = tab.title;
        page->tabBarItem().image = UIImageDVColor::sdkImageNamed(tab.image);
        page->tabBarItem().selectedImage = UIImageDVColor::sdkImageNamed(tab.selectedImage);
        auto navigation = std::make_shared<DVNavigationController>(page);
        // The tab bar shows the navigation controller's item, so the page's item is copied onto
        // it.
        navigation->tabBarItem() = page->tabBarItem();
        navigations.push_back(navigation);
    }
    // When a page is left out, the tabs after it move one place left and their positions no longer
    // match the Tab values.
    setViewControllers(std::move(navigations));
}

void DVSuTabBarVC::logout() {
    // Set before the block and the dismissal so that the dismiss override lets this dismissal
    // through. Once set, it is never cleared.
    m_isShouldDismiss = true;
    if (m_logoutBlock) {
        // Called through a copy for the same reason as in the sub-account page: the block may
        // replace m_logoutBlock while it runs.
        const std::function<void()> block = m_logoutBlock;
        block();
    }
    dismiss(true);
}

void DVSuTabBarVC::dismiss(bool animated, std::function<void()> completion) {
    // A stray dismissal (a page's picker closing twice, say) must not take the user centre away.
    if (!presentedViewController() && !m_isShouldDismiss) {
        return;
    }
    TabBarController::dismiss(animated, std::move(completion));
}
