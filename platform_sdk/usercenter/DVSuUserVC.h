#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/usercenter/DVSuUserScene.h"

class DVLoginRzView;
class DVLoginWebView;
class DVSuBangView;
class DVSuForgetView;
class DVSuJieView;

// The Mine page, the user centre's first tab: the account's profile and balances from
// "sdkhomexiao/index" (reloaded each time the page comes back), and the hub of the account's
// actions: copy the account, bind or unbind the phone, verify the real name, reset the password,
// switch automatic login and the floating button, open the records, messages, bookings, the box
// app and the chat, top up platform coins, close the user centre and log out.
class DVSuUserVC : public oskit::ui::ViewController {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVSuUserVC";
    static constexpr double kCopyToastDelay = 0.1;
    static constexpr double kCoverAlpha = 0.2;
    static constexpr const char* kHeaderColor = "#6036E7";
    static constexpr const char* kInactiveColor = "#999999";

    // The top-up page the balance card's "充值" pushes: given {avatar, money} and a callback taking
    // the new balance.
    using TopUpMaker = std::function<std::shared_ptr<oskit::ui::ViewController>(
        const oskit::Value& dataDic, std::function<void(const oskit::Value& money)> doRefreshBlock)>;
    static void setTopUpMaker(TopUpMaker maker);

    DVSuUserVC();
    ~DVSuUserVC() override;

    const std::function<void()>& logoutBlock() const { return m_logoutBlock; }
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }
    // The "c" of the last successful home reply.
    const oskit::Value& dic() const { return m_dic; }
    bool isBang() const { return m_isBang; }
    void setIsBang(bool bound);
    bool isRz() const { return m_isRz; }
    void setIsRz(bool verified);
    double payPicLeft() const { return m_payPicLeft; }
    DVSuUserScene& scene() { return *m_scene; }

    // Made on first use.
    oskit::ui::View& coverView();
    DVLoginRzView& rzView();
    DVSuForgetView& forgetView();
    DVSuBangView& bangView();
    DVSuJieView& jieView();
    DVLoginWebView& webView();

    void loadData();
    void doCopy();
    void doLogout();
    void goBack();
    void goToCouponVc();
    void goToPtbVc();
    void goToBillVc();
    void goToStarsVc();
    void goToSubNameVC();
    void goToTopUp();
    void showBangView();
    void goToRz();
    void showForgetView();
    void doAutoLoginBtnClick();
    void doShowOrHideSuspenBtn();
    void goToOtherVC(int tag);
    // The message centre, whose confirmed reads lower the unread badge.
    void goToMessages();
    void goToWebVc();
    void goToDetailWebVc();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initUI();
    void connectActions();
    void setUpUI();
    void layoutOnce();
    void showOnCover(oskit::ui::View& popUp);
    void toast(const std::optional<std::string>& text);
    // Pushes a scene of the user centre's storyboard (one that is not registered is logged by the
    // registry, and nothing opens).
    void pushScene(const std::string& identifier, const std::function<void(oskit::ui::ViewController&)>& setUp);
    std::string uinfoText(const char* key) const;
    std::weak_ptr<DVSuUserVC> weakSelf();

    std::unique_ptr<DVSuUserScene> m_scene;
    oskit::Value m_dic;
    std::shared_ptr<oskit::ui::View> m_coverView;
    std::shared_ptr<DVLoginRzView> m_rzView;
    std::shared_ptr<DVSuForgetView> m_forgetView;
    std::shared_ptr<DVSuBangView> m_bangView;
    std::shared_ptr<DVSuJieView> m_jieView;
    std::shared_ptr<DVLoginWebView> m_webView;
    bool m_isBang = false;
    bool m_isRz = false;
    bool m_isLayout = false;
    bool m_isFirst = false;
    double m_payPicLeft = DVSuUserScene::kPayPicAlone;
    std::function<void()> m_logoutBlock;
};
