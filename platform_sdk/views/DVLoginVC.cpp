/*
 * The login window: a card with three tabs over a paged scroll view of three account pages, shown
 * in its own window above the game. loadAlterLoginVCResultSuccess builds the controller through
 * the interface registry, wraps it in a navigation controller inside a new window on the top
 * window's run loop, and routes keyboard changes to keyboardWillChangeFrame. viewDidLoad builds
 * the card, moves it offscreen and loads the pages, whose login blocks start the requests; every
 * request reports through loggedIn and refused, which hold the controller weakly. cardCentre
 * decides where the card sits and is applied on each layout and keyboard change, while failures
 * reach the caller through the failed block with a normalised code.
 */
#include "platform_sdk/views/DVLoginVC.h"

#include <algorithm>

#include "oskit/foundation/Log.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/Keyboard.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/Screen.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNWindowManager.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {

// The card starts this far above its place; viewDidAppear's spring brings its transform back to
// identity.
constexpr double kCardOffscreen = -600;

Color loginVCHex(const char* text) {
    return UIColorDVHex::colorWithHexString(text);
}

}  // namespace

void DVLoginVC::registerInterfaces() {
    InterfaceRegistry& registry = InterfaceRegistry::shared();
    // Registration runs before every instantiation, so these names resolve the first time a login
    // window is asked for.
    registry.registerController(kStoryboard, kIdentifier, [] { return std::make_shared<DVLoginVC>(); });
    registry.registerView(DVPhoneLoginView::kNibName, [] { return std::make_shared<DVPhoneLoginView>(); });
    registry.registerView(DVPwdLoginView::kNibName, [] { return std::make_shared<DVPwdLoginView>(); });
    registry.registerView(DVRandomLoginView::kNibName, [] { return DVRandomLoginView::load(); });
    registry.registerView(DVSuForgetView::kNibName, [] { return std::make_shared<DVSuForgetView>(); });
}

std::shared_ptr<DVLoginVC> DVLoginVC::loadAlterLoginVCResultSuccess(Success success, Failed failed) {
    // The floating button stays hidden while the window is up; the floatingButton hook shows it
    // again after a hand-back.
    QZNHelperBtn::hide();
    registerInterfaces();
    auto screen = std::dynamic_pointer_cast<DVLoginVC>(
        InterfaceRegistry::shared().instantiateController(kStoryboard, kIdentifier));
    if (!screen) {
        return nullptr;
    }
    screen->setSuccessBlock(std::move(success));
    screen->setFailedBlock(std::move(failed));
    // The window runs on the game screen's loop; it holds the navigation controller, which holds
    // the login window, which holds the window until the chain lets it go.
    Window* top = QZNWindowManager::topWindow();
    // With no top window the new window runs on the main loop.
    oskit::RunLoop& loop = top ? top->runLoop() : oskit::RunLoop::main();
    auto window = std::make_shared<Window>(Screen::main().size(), loop);
    // The window starts transparent and is animated to half-opaque black over 0.5 seconds below.
    window->setBackgroundColor(Color(0, 0, 0, 0));
    screen->m_keyWindow = window;
    auto navigation = std::make_shared<DVNavigationController>(screen);
    window->setRootViewController(navigation);
    // The game shows through around the card.
    navigation->view().setBackgroundColor(Color::clear());
    window->setHidden(false);
    std::weak_ptr<DVLoginVC> weak = screen;
    window->keyboard().addObserver(KeyboardNotification::WillChangeFrame,
                                   [weak](const KeyboardFrameChange& change) {
                                       if (auto login = weak.lock()) {
                                           login->keyboardWillChangeFrame(change.end, change.duration);
                                       }
                                   });
    View::animate(0.5, [window] { window->setBackgroundColor(Color(0, 0, 0, 0.5)); });
    return screen;
}

std::weak_ptr<DVLoginVC> DVLoginVC::weakSelf() {
    return self();
}

std::shared_ptr<DVLoginVC> DVLoginVC::self() {
    // shared_from_this works only once the controller is owned by a shared_ptr, as the registry's
    // factory makes it.
    return std::static_pointer_cast<DVLoginVC>(shared_from_this());
}

oskit::RunLoop& DVLoginVC::loop() const {
    // Before a window is attached, work is scheduled on the main loop.
    return m_keyWindow ? m_keyWindow->runLoop() : oskit::RunLoop::main();
}

void DVLoginVC::loadView() {
    DVBaseVC::loadView();
    view().setFrame(Screen::main().bounds());
    view().setBackgroundColor(Color::clear());
    // The card is placed at every new size of the view (a resized window, the navigation bar
    // coming and going while the agreement pages are pushed).
    if (auto* root = dynamic_cast<LayoutCallbackView*>(&view())) {
        // When the root view is not a LayoutCallbackView no hook is installed, and only keyboard
        // changes move the card.
        root->onLayout = [this] { layoutCard(); };
    }
}

void DVLoginVC::viewDidLoad() {
    DVBaseVC::viewDidLoad();
    buildCard();
    // The first tab starts selected, with the indicator centred under it.
    m_nowBtn = m_oneBtn;
    m_oneBtn->setSelected(true);
    m_indicator->setCenter(Point(m_oneBtn->center().x, m_indicator->center().y));
    // The offset lives in the transform so layoutCard can keep setting the centre without undoing
    // it.
    m_loginView->setTransform(AffineTransform::translation(0, kCardOffscreen));
    m_loginView->setCornerRadius(8);
    m_loginView->setClipsToBounds(true);
    makePages();
    std::weak_ptr<DVLoginVC> weak = weakSelf();
    m_quickLogin = oskit::NotificationCenter::defaultCenter().observe(kQuickLoginNotification, nullptr,
                                                                      [weak](const oskit::Notification&) {
                                                                          if (auto screen = weak.lock()) {
                                                                              screen->quickLogin();
                                                                          }
                                                                      });
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // Auto-login uses the stored credentials only for style 1 and only when auto-login is not
    // turned off.
    if (session->loginStyle() == 1 && !session->isNotAutoLogin()) {
        pwdLoginWithName(DVTextOf(session->userName()), DVTextOf(session->passWord()));
    }
}

void DVLoginVC::viewWillAppear(bool animated) {
    DVBaseVC::viewWillAppear(animated);
    // The bar stays hidden while the card shows and comes back for pushed pages.
    hiddenNavBar(true);
    // Back from a pushed page the view may keep its size while the window changed meanwhile.
    view().setNeedsLayout();
}

void DVLoginVC::viewWillDisappear(bool animated) {
    DVBaseVC::viewWillDisappear(animated);
    hiddenNavBar(false);
}

void DVLoginVC::viewDidAppear(bool animated) {
    DVBaseVC::viewDidAppear(animated);
    std::weak_ptr<View> card = m_loginView;
    // Back from a pushed page (an agreement) the card settles again: that is not news for the log.
    const bool first = !m_settledOnce;
    m_settledOnce = true;
    View::animateWithSpring(
        0.5, 0, 0.6, 0.8, AnimationOptions{},
        [card] {
            if (auto view = card.lock()) {
                view->setTransform(AffineTransform::identity());
            }
        },
        // Said once the card has settled, so a watcher of the log knows the window is readable.
        [first](bool) {
            if (first) {
                oskit::nsLog("The login window is in place");
            }
        });
}

void DVLoginVC::buildCard() {
    const Rect bounds = view().bounds();
    // The card is as tall as the tab strip plus one page; it starts centred in the view, and
    // layoutCard recentres it later.
    const double height = kTabHeight + DVAccountPage::kHeight;
    m_loginView = std::make_shared<View>(
        Rect((bounds.size.width - kCardWidth) / 2, (bounds.size.height - height) / 2, kCardWidth, height));
    m_loginView->setBackgroundColor(Color::white());
    view().addSubview(m_loginView);

    m_btnsView = std::make_shared<View>(Rect(0, 0, kCardWidth, kTabHeight));
    m_loginView->addSubview(m_btnsView);
    const char* titles[] = {"手机登录", "账号登录", "一键注册"};
    const double width = kCardWidth / 3;
    for (int index = 0; index < 3; ++index) {
        auto button = std::make_shared<Button>(Rect(index * width, 0, width, kTabHeight - 2));
        // The tag ties each tab to its page: tag minus kFirstPageTag is the page index used by
        // doTypeBtnClick and scrollViewDidEndDecelerating.
        button->setTag(kFirstPageTag + index);
        button->setTitle(titles[index]);
        button->setTitleColor(loginVCHex("#333333"));
        button->setTitleColor(loginVCHex("#6137E7"), Selected);
        button->setFont(Font::boldSystem(15));
        button->addTarget(this, &DVLoginVC::doTypeBtnClick, TouchUpInside);
        m_btnsView->addSubview(button);
        if (index == 0) {
            // A raw pointer; the button is owned by m_btnsView as a subview.
            m_oneBtn = button.get();
        }
    }
    auto line = std::make_shared<View>(Rect(0, kTabHeight - 1, kCardWidth, 1));
    line->setBackgroundColor(loginVCHex("#F0F0F0"));
    m_btnsView->addSubview(line);
    m_indicator = std::make_shared<View>(Rect(0, kTabHeight - 3, 30, 3));
    m_indicator->setBackgroundColor(loginVCHex("#6137E7"));
    m_indicator->setCornerRadius(1.5);
    m_btnsView->addSubview(m_indicator);

    m_scrollView = std::make_shared<ScrollView>(Rect(0, kTabHeight, kCardWidth, DVAccountPage::kHeight));
    // Three pages side by side; paging snaps the offset to whole pages.
    m_scrollView->setContentSize(Size(3 * DVAccountPage::kWidth, 0));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setDelegate(this);
    m_loginView->addSubview(m_scrollView);
}

void DVLoginVC::makePages() {
    InterfaceRegistry& registry = InterfaceRegistry::shared();
    m_phoneView = std::dynamic_pointer_cast<DVPhoneLoginView>(registry.loadView(DVPhoneLoginView::kNibName));
    m_pwdView = std::dynamic_pointer_cast<DVPwdLoginView>(registry.loadView(DVPwdLoginView::kNibName));
    m_randomView =
        std::dynamic_pointer_cast<DVRandomLoginView>(registry.loadView(DVRandomLoginView::kNibName));
    m_phoneView->setFrame(Rect(0, 0, DVAccountPage::kWidth, DVAccountPage::kHeight));
    m_pwdView->setFrame(Rect(DVAccountPage::kWidth, 0, DVAccountPage::kWidth, DVAccountPage::kHeight));
    m_randomView->setFrame(Rect(2 * DVAccountPage::kWidth, 0, DVAccountPage::kWidth, DVAccountPage::kHeight));
    m_pwdView->setLoginView(m_loginView);

    std::weak_ptr<DVLoginVC> weak = weakSelf();
    // The pages pass the address first, and the call swaps the order to match
    // goToProtocalVcWithName.
    auto protocol = [weak](const std::string& url, const std::string& title) {
        if (auto screen = weak.lock()) {
            screen->goToProtocalVcWithName(title, url);
        }
    };
    m_phoneView->setLoginBlock([weak](const std::string& number, const std::string& code) {
        if (auto screen = weak.lock()) {
            screen->phoneLoginWithNumber(number, code);
        }
    });
    m_pwdView->setLoginBlock([weak](const std::string& name, const std::string& pwd) {
        if (auto screen = weak.lock()) {
            screen->pwdLoginWithName(name, pwd);
        }
    });
    m_randomView->setLoginBlock([weak](const std::string& name, const std::string& pwd) {
        if (auto screen = weak.lock()) {
            screen->doRegisterWithName(name, pwd);
        }
    });
    for (DVAccountPage* page :
         {static_cast<DVAccountPage*>(m_phoneView.get()), static_cast<DVAccountPage*>(m_pwdView.get()),
          static_cast<DVAccountPage*>(m_randomView.get())}) {
        page->setProtocolBlock(protocol);
    }
    m_scrollView->addSubview(m_phoneView);
    m_scrollView->addSubview(m_pwdView);
    m_scrollView->addSubview(m_randomView);
}

void DVLoginVC::keyboardWillChangeFrame(const Rect& keyboard, double duration) {
    // The keyboard counts only when its top lies above the window's bottom. With an 800-high
    // window, a top at 500 is kept and a top at 800 clears it. Without a window the keyboard's own
    // bottom is used, so any keyboard with height is kept.
    const double screenHeight = m_keyWindow ? m_keyWindow->bounds().size.height : keyboard.maxY();
    m_keyboardTop =
        keyboard.origin.y < screenHeight ? std::optional<double>(keyboard.origin.y) : std::nullopt;
    // While a pushed page covers the window the card waits: it is placed when it shows again.
    if (!m_loginView || !isViewLoaded() || !view().window()) {
        return;
    }
    const Point centre = cardCentre();
    // No animation when the card would not move.
    if (centre == m_loginView->center()) {
        return;
    }
    std::weak_ptr<View> weakCard = m_loginView;
    View::animate(duration, [weakCard, centre] {
        if (auto view = weakCard.lock()) {
            view->setCenter(centre);
        }
    });
}

Point DVLoginVC::cardCentre() const {
    // The height is worked out on the window, whatever part of it the view covers now (the
    // navigation bar of a pushed page moves the view down for a while): the card stays put on
    // screen. Across, it keeps to the middle of the view, which slides as pages are pushed.
    View& root = const_cast<DVLoginVC*>(this)->view();
    const Window* window = root.window();
    const Rect area = window ? window->bounds() : root.bounds();
    const double height = m_loginView->bounds().size.height;
    double y = area.size.height / 2;
    // With an 800-high window, a 400-high card and the keyboard top at 500, y starts at 400. The
    // card's bottom at 600 plus the gap passes 500, so y becomes 500 - gap - 200, but never less
    // than kTopMargin + 200, which keeps the card's top at the margin even if it then overlaps the
    // keyboard.
    if (window && m_keyboardTop && y + height / 2 + kKeyboardGap > *m_keyboardTop) {
        y = std::max(kTopMargin + height / 2, *m_keyboardTop - kKeyboardGap - height / 2);
    }
    if (window) {
        // Converts from window coordinates to the view's, since y was worked out on the window.
        y = root.convertPointFrom(Point(0, y), nullptr).y;
    }
    return Point(root.bounds().size.width / 2, y);
}

void DVLoginVC::layoutCard() {
    if (!m_loginView) {
        return;
    }
    // The centre, not the frame: the card's transform belongs to its spring animations.
    m_loginView->setCenter(cardCentre());
    // The notice's view is kept covering the whole view at each new size.
    if (m_noticeVC && m_noticeVC->isViewLoaded()) {
        m_noticeVC->view().setFrame(view().bounds());
    }
}

void DVLoginVC::doTypeBtnClick(Control& control) {
    auto* button = dynamic_cast<Button*>(&control);
    // Tapping the current tab, or a control that is not a button, changes nothing.
    if (!button || button == m_nowBtn) {
        return;
    }
    m_indicator->setCenter(Point(button->center().x, m_indicator->center().y));
    button->setSelected(true);
    if (m_nowBtn) {
        m_nowBtn->setSelected(false);
    }
    m_nowBtn = button;
    const double width = m_scrollView->bounds().size.width;
    // Jumps without animation; the third tab, for example, sets the offset to 2 × width.
    m_scrollView->setContentOffset(
        Point(width * (button->tag() - kFirstPageTag), m_scrollView->contentOffset().y), false);
}

void DVLoginVC::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().size.width;
    // Guards the division below while the scroll view has no width yet.
    if (width <= 0) {
        return;
    }
    // Truncates the offset to a page index: an offset of 2 × width selects the third tab through
    // doTypeBtnClick, which resets the offset to the same value.
    const int index = static_cast<int>(scrollView.contentOffset().x / width);
    for (const auto& subview : m_btnsView->subviews()) {
        if (subview->tag() == kFirstPageTag + index) {
            if (auto* button = dynamic_cast<Button*>(subview.get())) {
                doTypeBtnClick(*button);
            }
        }
    }
}

void DVLoginVC::showProgress() {
    // The HUD is shown on the card, so hideProgress looks it up on the same view.
    ProgressHUD::show(*m_loginView, true);
}

void DVLoginVC::hideProgress() {
    ProgressHUD::hideFor(*m_loginView, true);
}

DVLoginAPI::LoginSuccess DVLoginVC::loggedIn() {
    // A reply that arrives after the window has gone finds no controller and is dropped.
    return [weak = weakSelf()](const LoginResult& result) {
        if (auto screen = weak.lock()) {
            screen->loginSucceeded(result);
        }
    };
}

DVLoginAPI::Failure DVLoginVC::refused() {
    return [weak = weakSelf()](const oskit::Value& message, const oskit::Value& code) {
        if (auto screen = weak.lock()) {
            screen->loginFailed(message, code);
        }
    };
}

void DVLoginVC::pwdLoginWithName(const std::string& name, const std::string& pwd) {
    showProgress();
    DVLoginAPI::LonginWithUsername(oskit::Value(name), oskit::Value(pwd), loggedIn(), refused());
}

void DVLoginVC::phoneLoginWithNumber(const std::string& number, const std::string& code) {
    showProgress();
    DVLoginAPI::doPhoneYzmLoginWithNumber(oskit::Value(number), oskit::Value(code), loggedIn(), refused());
}

void DVLoginVC::quickLogin() {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // Unlike the automatic login in viewDidLoad, the notification-driven login does not check the
    // login style or the auto-login setting.
    pwdLoginWithName(DVTextOf(session->userName()), DVTextOf(session->passWord()));
}

std::string DVLoginVC::refusalCode(const oskit::Value& code) {
    const std::string text = DVTextOf(code);
    // The codes the SDK reports of its own (a logout from the user centre above all, on which the
    // caller logs the player out) never come from a login reply: such a reply is no usable one.
    const std::int32_t value = oskit::Value(text).intValue();
    // An empty code, -8, -9 and -10 all become kTransportFailureCode; any other code is passed on
    // as its text, so "5" stays "5".
    if (text.empty() || value == -8 || value == -9 || value == -10) {
        return DVReply::kTransportFailureCode;
    }
    return text;
}

void DVLoginVC::loginFailed(const oskit::Value& message, const oskit::Value& code) {
    hideProgress();
    const std::string reported = refusalCode(code);
    oskit::nsLog("The platform refused the login: %s (code %s, reported as %s)",
                 DVFailureText(message).c_str(), DVTextOf(code).c_str(), reported.c_str());
    DVFailureToast(*m_loginView, message);
    // Without a usable reply the message is the one of a failed request, as the toast shows it.
    loginFailedMessage(DVTextOf(code).empty() ? DVFailureText(message) : DVTextOf(message), reported);
}

void DVLoginVC::loginFailedMessage(const std::string& message, const std::string& code) {
    if (m_failedBlock) {
        // Calls a copy so the block may replace m_failedBlock while it runs.
        Failed block = m_failedBlock;
        block(message, code);
    }
}

void DVLoginVC::goToProtocalVcWithName(const std::string& title, const std::string& url) {
    const auto& make = DVLoginLinks::shared().webPage;
    // With no hook, no page made or no navigation controller, nothing is pushed.
    auto page = make ? make(title, url) : nullptr;
    if (page && navigationController()) {
        navigationController()->pushViewController(page, true);
    }
}

void DVLoginVC::goToDetailWebVc() {
    const auto& make = DVLoginLinks::shared().cardWebPage;
    if (!make) {
        return;
    }
    // The page is made once and reused; if the hook returns null, the next call tries again.
    if (!m_webView) {
        m_webView = make("防沉迷系统详情", DVEndpoints::baseURL() + "Agreement/Information2");
    }
    if (m_webView) {
        // Each showing sizes the page to the card and adds it over the card's current contents.
        m_webView->setFrame(m_loginView->bounds());
        m_loginView->addSubview(m_webView);
    }
}
