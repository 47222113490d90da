#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/foundation/NotificationCenter.h"
#include "oskit/gl/Pixels.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVBaseVC.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/DVLoginResponses.h"
#include "platform_sdk/views/DVLoginLinks.h"
#include "platform_sdk/views/DVPhoneLoginView.h"
#include "platform_sdk/views/DVPwdLoginView.h"
#include "platform_sdk/views/DVRandomLoginView.h"

// The platform SDK's login window: a card over the game, in a window of its own, with three
// account pages side by side (phone and SMS code, user name and password, one-tap account). It
// logs in by itself with the stored account when automatic login applies. After the platform
// accepts an account it walks a fixed chain: a one-second pause, the real-name form when the
// server asks for it, the login notice, the sub-account chooser, then the hand-back of the chosen
// sub-account (never the platform account) to the caller, the floating button, and the window's
// fade-out. A failed login keeps the window open for another attempt.
class DVLoginVC : public DVBaseVC, public oskit::ui::ScrollViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVUserShow";
    static constexpr const char* kIdentifier = "DVLoginVC";
    static constexpr const char* kNoticeIdentifier = "DVNoticeVC";
    // The page buttons are tagged 10 (phone), 11 (password), 12 (one-tap).
    static constexpr int kFirstPageTag = 10;
    static constexpr double kCardWidth = 300;
    static constexpr double kTabHeight = 44;
    static constexpr double kPauseAfterLogin = 1.0;
    // Posted once the box app handed an account back (stored in the session): the open window
    // logs in with it.
    static constexpr const char* kQuickLoginNotification = "SendQuickLogin";

    // (login time, user name, sign, real-name status): the chosen sub-account's values.
    using Success = std::function<void(const std::string& loginTime, const std::string& userName,
                                       const std::string& sign, const std::string& rzStatus)>;
    // (message, code): the server's "z", "501" (no usable reply) or "-8" (one-tap registration);
    // "-9" is a logout the floating button reports later through the same block.
    using Failed = std::function<void(const std::string& message, const std::string& code)>;

    // Hides the floating button and opens the login window over the top window's screen (it
    // fades in; the card springs in once it appears).
    static std::shared_ptr<DVLoginVC> loadAlterLoginVCResultSuccess(Success success, Failed failed);
    // The scene of the window and the files of its pages in the interface registry.
    static void registerInterfaces();

    void setSuccessBlock(Success block) { m_successBlock = std::move(block); }
    void setFailedBlock(Failed block) { m_failedBlock = std::move(block); }

    void pwdLoginWithName(const std::string& name, const std::string& pwd);
    void phoneLoginWithNumber(const std::string& number, const std::string& code);
    // Registers the one-tap account, saves a screenshot of it, then logs in with it.
    void doRegisterWithName(const std::string& name, const std::string& pwd);
    // Password login with the stored account (the box app's hand-back).
    void quickLogin();
    void doTypeBtnClick(oskit::ui::Control& button);
    void goToProtocalVcWithName(const std::string& title, const std::string& url);
    void goToDetailWebVc();
    void loginFailedMessage(const std::string& message, const std::string& code);
    // The screen as the player sees it: every visible window of the login window's screen, back
    // to front, on an opaque picture of the screen's size at its scale.
    oskit::gl::Image captureImageFromView();
    // Saves the picture into the photo album; the registration goes on from the save's outcome.
    void loadImageFinished(const oskit::gl::Image& image);

    // Steps of the success chain.
    void initGameView();
    void ShowOrHideNotice();
    void goToSuNameVC();
    void callBackLoginWithModel(const DVChosenAccount& model);
    void loginSuccessLogintime(const std::string& loginTime, const std::string& userName,
                               const std::string& sign, const LoginResult& loginData);
    void goBackToPreviousWindow();

    // --- what tests look at
    oskit::ui::View& loginView() const { return *m_loginView; }
    // Space kept between the card and the keyboard, and at least above the card.
    static constexpr double kKeyboardGap = 10;
    static constexpr double kTopMargin = 20;
    oskit::ui::View& btnsView() const { return *m_btnsView; }
    oskit::ui::View& indicator() const { return *m_indicator; }
    oskit::ui::ScrollView& scrollView() const { return *m_scrollView; }
    oskit::ui::Button* nowBtn() const { return m_nowBtn; }
    DVPhoneLoginView& phoneView() const { return *m_phoneView; }
    DVPwdLoginView& pwdView() const { return *m_pwdView; }
    DVRandomLoginView& randomView() const { return *m_randomView; }
    // The reply of the login that succeeded, shared with the real-name form (which updates it).
    const LoginResult& loginData() const { return *m_loginData; }
    oskit::ui::Window* keyWindow() const { return m_keyWindow.get(); }
    // The chooser while the chain shows it (null before).
    oskit::ui::View* subNameView() const { return m_chooser.view.get(); }

    bool shouldAutorotate() const override { return false; }

    void scrollViewDidEndDecelerating(oskit::ui::ScrollView& scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::weak_ptr<DVLoginVC> weakSelf();
    std::shared_ptr<DVLoginVC> self();
    oskit::RunLoop& loop() const;
    void buildCard();
    void makePages();
    void showProgress();
    void hideProgress();
    // The blocks of a login request, holding the window weakly.
    DVLoginAPI::LoginSuccess loggedIn();
    DVLoginAPI::Failure refused();
    void loginSucceeded(const LoginResult& result);
    void loginFailed(const oskit::Value& message, const oskit::Value& code);
    // The code a refused login hands on: the server's, or "501" when it gave none or one of the
    // codes the SDK reports itself ("-8", "-9", "-10").
    static std::string refusalCode(const oskit::Value& code);
    void registered(const std::string& name, const std::string& pwd);
    void photoSaved(bool saved);
    void showNotice(const std::string& content);
    // Keeps the card's lower edge above the keyboard while it shows, and centred again after.
    void keyboardWillChangeFrame(const oskit::ui::Rect& keyboard, double duration);
    // Where the card's centre belongs in the view: the window's centre, raised over the keyboard.
    oskit::ui::Point cardCentre() const;
    // Places the card (and the notice over it) for the view's size.
    void layoutCard();

    Success m_successBlock;
    Failed m_failedBlock;
    std::shared_ptr<oskit::ui::Window> m_keyWindow;

    std::shared_ptr<oskit::ui::View> m_loginView;
    // Whether the card has settled on screen before (it is said once in the log).
    bool m_settledOnce = false;
    std::shared_ptr<oskit::ui::View> m_btnsView;
    oskit::ui::Button* m_oneBtn = nullptr;
    oskit::ui::Button* m_nowBtn = nullptr;
    std::shared_ptr<oskit::ui::View> m_indicator;
    std::shared_ptr<oskit::ui::ScrollView> m_scrollView;
    std::shared_ptr<DVPhoneLoginView> m_phoneView;
    std::shared_ptr<DVPwdLoginView> m_pwdView;
    std::shared_ptr<DVRandomLoginView> m_randomView;
    std::shared_ptr<oskit::ui::View> m_rzView;
    std::shared_ptr<oskit::ui::View> m_webView;
    std::shared_ptr<oskit::ui::ViewController> m_noticeVC;
    DVLoginLinks::Chooser m_chooser;
    std::shared_ptr<LoginResult> m_loginData = std::make_shared<LoginResult>();
    // The one-tap pair between registering and logging in.
    std::string m_name;
    std::string m_pwd;
    oskit::NotificationCenter::Observation m_quickLogin;
    // The keyboard's top edge in window points while it shows.
    std::optional<double> m_keyboardTop;
};
