#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/TabBarController.h"

// The user centre the floating button presents full screen: five tabs (Mine, Welfare, Tasks,
// Strategy, Customer service), each a page in its own SDK navigation controller, on a white bar in
// the platform's blue. It signs the task page's address when it opens, ignores a dismissal sent to
// it directly (only its own logout closes it that way; its pages close it through their navigation
// controllers), and carries the Mine page's logout to the floating button.
class DVSuTabBarVC : public oskit::ui::TabBarController {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kBrandColor = "#4988FD";
    enum Tab { Mine = 0, Welfare, Tasks, Strategy, Service };

    // One tab: its title, its SDK pictures and the maker of its page (null when the page's scene is
    // not registered).
    struct TabPage {
        const char* title;
        const char* image;
        const char* selectedImage;
        std::function<std::shared_ptr<oskit::ui::ViewController>(DVSuTabBarVC&)> make;
    };
    // The five tabs in order.
    static const std::vector<TabPage>& tabPages();

    // Registers the user centre's scenes and makes the floating button open this tab bar.
    static void registerInterfaces();

    // The task page's sign for (user, login time): md5 of "username=U&appkey=KEY&logintime=T".
    static std::string taskSign(const std::string& userName, const std::string& time);
    // The signed task page and the customer-service page for the stored session, time T now.
    static std::string taskPageURL(const std::string& time);
    static std::string customerServiceURL();

    DVSuTabBarVC();

    const std::function<void()>& logoutBlock() const { return m_logoutBlock; }
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }
    bool isShouldDismiss() const { return m_isShouldDismiss; }
    // The addresses the tabs were given when the user centre opened.
    const std::string& taskURL() const { return m_taskURL; }
    const std::string& serviceURL() const { return m_serviceURL; }

    // The Mine page's logout: the floating button's logout, then the whole user centre closes.
    void logout();

    void dismiss(bool animated, std::function<void()> completion = {}) override;
    bool shouldAutorotate() const override { return false; }
    int preferredInterfaceOrientationForPresentation() const override { return kPortrait; }

protected:
    void viewDidLoad() override;

private:
    void styleTabBar();
    void addChildVcs();

    std::function<void()> m_logoutBlock;
    bool m_isShouldDismiss = false;
    std::string m_taskURL;
    std::string m_serviceURL;
};
