// The login window's one-tap registration and the chain that follows a successful login.
#include <algorithm>
#include <cmath>

#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/foundation/Log.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/views/DVLoginVC.h"
#include "platform_sdk/views/DVNoticeVC.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {

// Lays `top` (straight alpha) over the opaque `bottom`, both of one size.
void composite(oskit::gl::Image& bottom, const oskit::gl::Image& top) {
    // Only the length of the shorter buffer is walked, and the at + 3 < count test skips a
    // trailing partial pixel.
    const std::size_t count = std::min(bottom.rgba.size(), top.rgba.size());
    for (std::size_t at = 0; at + 3 < count; at += 4) {
        const int alpha = top.rgba[at + 3];
        for (int channel = 0; channel < 3; ++channel) {
            // A rounded straight-alpha mix. Example: top 200 at alpha 128 over bottom 100 gives
            // (25600 + 12700 + 127) / 255 = 150. Bottom's alpha bytes are never touched, so they
            // stay opaque.
            const int mixed = (top.rgba[at + channel] * alpha + bottom.rgba[at + channel] * (255 - alpha) + 127) / 255;
            bottom.rgba[at + channel] = static_cast<std::uint8_t>(mixed);
        }
    }
}

}  // namespace

// --- one-tap registration

void DVLoginVC::doRegisterWithName(const std::string& name, const std::string& pwd) {
    showProgress();
    // Both callbacks hold only a weak pointer and do nothing once the controller is gone.
    std::weak_ptr<DVLoginVC> weak = weakSelf();
    DVLoginAPI::registerNewWithUsername(
        oskit::Value(name), oskit::Value(pwd),
        [weak, name, pwd](const RegisterResult&) {
            if (auto screen = weak.lock()) {
                screen->registered(name, pwd);
            }
        },
        [weak](const oskit::Value& message) {
            if (auto screen = weak.lock()) {
                screen->hideProgress();
                oskit::nsLog("The platform refused the one-tap account: %s", DVFailureText(message).c_str());
                DVFailureToast(*screen->m_loginView, message);
                // Whatever the server's own code, a refused registration is "-8".
                screen->loginFailedMessage(DVTextOf(message), "-8");
            }
        });
}

void DVLoginVC::registered(const std::string& name, const std::string& pwd) {
    // The HUD fades; the picture is taken without it.
    ProgressHUD::hideFor(*m_loginView, false);
    m_name = name;
    m_pwd = pwd;
    loadImageFinished(captureImageFromView());
}

oskit::gl::Image DVLoginVC::captureImageFromView() {
    const double scale = Screen::main().scale();
    const Size size = Screen::main().size();
    // Sized in pixels, points times scale rounded: a 375 by 667 screen at scale 2 gives 750 by
    // 1334.
    oskit::gl::Image picture(static_cast<int>(std::lround(size.width * scale)),
                             static_cast<int>(std::lround(size.height * scale)));
    // Each alpha byte is set to 255 first, so the base is opaque and the blend in composite holds.
    for (std::size_t at = 3; at < picture.rgba.size(); at += 4) {
        picture.rgba[at] = 255;
    }
    // Visible windows on this loop are laid over in the order windowsOn returns them, so later
    // windows end up on top.
    for (Window* window : Window::windowsOn(loop())) {
        if (window->isHidden()) {
            continue;
        }
        const oskit::gl::Image layer = ViewRenderer::renderToImage(*window, scale);
        // A layer whose size differs from the picture is skipped rather than scaled.
        if (layer.width == picture.width && layer.height == picture.height) {
            composite(picture, layer);
        }
    }
    return picture;
}

void DVLoginVC::loadImageFinished(const oskit::gl::Image& image) {
    const auto& save = DVLoginLinks::shared().savePhoto;
    // Counts as saved only when a save link is set, the picture has pixels and save returns true.
    // Short-circuiting means save is never called with an empty picture.
    photoSaved(save && !image.empty() && save(image));
}

void DVLoginVC::photoSaved(bool saved) {
    if (!saved) {
        // Without the picture there is nothing to tell: log in at once.
        pwdLoginWithName(m_name, m_pwd);
        return;
    }
    if (m_keyWindow && m_keyWindow->rootViewController()) {
        // The toast is skipped when there is no key window or root controller, but the delayed
        // login below still runs.
        QZNMessage::showMessage(std::string("注册成功，已截图"), m_keyWindow->rootViewController()->view());
    }
    // The pause holds the window until it has run.
    std::shared_ptr<DVLoginVC> strong = self();
    // The delayed login reads m_name and m_pwd when it runs; registered set them before the
    // capture.
    loop().postDelayed(kPauseAfterLogin, [strong] { strong->pwdLoginWithName(strong->m_name, strong->m_pwd); });
}

// --- the chain after a successful login

void DVLoginVC::loginSucceeded(const LoginResult& result) {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    session->setUserName(result.userName);
    session->setPassWord(result.urserPwd);
    session->setSid(result.sid);
    session->setIsRz(result.isck);
    // Style 1 marks the session as started by this window's login chain.
    session->setLoginStyle(1);
    // The copy is shared, so the real-name form receives the same object that later steps read
    // through m_loginData.
    m_loginData = std::make_shared<LoginResult>(result);
    initGameView();
}

void DVLoginVC::initGameView() {
    std::shared_ptr<DVLoginVC> strong = self();
    loop().postDelayed(kPauseAfterLogin, [strong] {
        const auto& makeForm = DVLoginLinks::shared().realNameForm;
        // The real-name form is made only when rz is 1 and a form factory is linked. In every
        // other case the chain goes straight to the notice.
        if (strong->m_loginData->rz.intValue() != 1 || !makeForm) {
            strong->ShowOrHideNotice();
            return;
        }
        std::weak_ptr<DVLoginVC> weak = strong;
        // The first callback finishes the form: it hides the card and moves on to the notice. The
        // second opens the detail web page.
        strong->m_rzView = makeForm(
            strong->m_loginData,
            [weak] {
                if (auto screen = weak.lock()) {
                    screen->m_loginView->setHidden(true);
                    screen->ShowOrHideNotice();
                }
            },
            [weak] {
                if (auto screen = weak.lock()) {
                    screen->goToDetailWebVc();
                }
            });
        // The factory may return null, in which case the chain goes on to the notice as if no form
        // were needed.
        if (strong->m_rzView) {
            oskit::nsLog("The platform asks for the account's real name");
            strong->m_loginView->addSubview(strong->m_rzView);
        } else {
            strong->ShowOrHideNotice();
        }
    });
}

void DVLoginVC::ShowOrHideNotice() {
    std::weak_ptr<DVLoginVC> weak = weakSelf();
    DVLoginAPI::GetNoticeWithSuccess(
        [weak](const GetNotice& notice) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // The card is hidden on success; goToSuNameVC shows it again if the chain reaches the
            // chooser.
            screen->m_loginView->setHidden(true);
            ProgressHUD::hideFor(*screen->m_loginView, false);
            std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
            if (DVNoticeVC::shouldShowNotice(notice, session->noticeId())) {
                // A notice without content reads as empty text.
                session->setNoticeId(notice.noticeId);
                screen->showNotice(DVTextOf(notice.content));
            } else {
                screen->goToSuNameVC();
            }
        },
        [weak](const oskit::Value&, const oskit::Value&) {
            if (auto screen = weak.lock()) {
                ProgressHUD::hideFor(*screen->m_loginView, false);
                screen->goToSuNameVC();
            }
        });
}

void DVLoginVC::showNotice(const std::string& content) {
    const auto& make = DVLoginLinks::shared().notice;
    std::weak_ptr<DVLoginVC> weak = weakSelf();
    m_noticeVC = make ? make(content, [weak] {
        auto screen = weak.lock();
        if (!screen || !screen->m_noticeVC) {
            return;
        }
        // Moving the notice out of the member first means a second close finds null and returns.
        // The notice is then removed from the view tree and from this controller before the
        // chooser opens.
        auto notice = std::move(screen->m_noticeVC);
        notice->view().removeFromSuperview();
        notice->removeFromParent();
        screen->goToSuNameVC();
    })
                   : nullptr;
    // With no linked factory, or a factory that returns null, the notice is skipped and the
    // chooser opens at once.
    if (!m_noticeVC) {
        goToSuNameVC();
        return;
    }
    m_noticeVC->view().setFrame(view().bounds());
    view().addSubview(m_noticeVC->view().shared_from_this());
    addChild(m_noticeVC);
}

void DVLoginVC::goToSuNameVC() {
    // The chooser is built once and kept; later calls reuse it and only reload its data.
    if (!m_chooser.view) {
        const auto& make = DVLoginLinks::shared().chooser;
        if (make) {
            std::weak_ptr<DVLoginVC> weak = weakSelf();
            m_chooser = make(weak, [weak](const DVChosenAccount& model) {
                if (auto screen = weak.lock()) {
                    screen->callBackLoginWithModel(model);
                }
            });
        }
    }
    if (!m_chooser.view) {
        oskit::nsLog("The login window has no sub-account chooser");
        // The chain stops here, with the card hidden when it came from the notice path.
        return;
    }
    if (m_chooser.loadData) {
        m_chooser.loadData();
    }
    // The chooser fills the login card's bounds.
    m_chooser.view->setFrame(Rect(0, 0, m_loginView->bounds().size.width, m_loginView->bounds().size.height));
    m_loginView->addSubview(m_chooser.view);
    m_loginView->setHidden(false);
}

void DVLoginVC::callBackLoginWithModel(const DVChosenAccount& model) {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    session->setSubUserName(model.username);
    // The chosen sub-account is stored in the session before the card slides away.
    session->xiaohao_id = model.xiaohao_id;
    std::weak_ptr<DVLoginVC> weak = weakSelf();
    AnimationOptions options;
    options.curve = TimingFunction::easeIn();
    // The card is held weakly, so the animation does not keep it alive.
    std::weak_ptr<View> card = m_loginView;
    View::animateWithSpring(
        0.3, 0, 0.75, 0, options,
        [card] {
            if (auto view = card.lock()) {
                view->setTransform(AffineTransform::translation(0, 600));
            }
        },
        [weak, model](bool) {
            // The completion ignores whether the animation finished. It reads m_loginData, which
            // loginSucceeded must have set earlier in the chain.
            if (auto screen = weak.lock()) {
                screen->loginSuccessLogintime(DVTextOf(model.login_time), DVTextOf(model.username), DVTextOf(model.sign),
                                              *screen->m_loginData);
            }
        });
}

void DVLoginVC::loginSuccessLogintime(const std::string& loginTime, const std::string& userName,
                                      const std::string& sign, const LoginResult& loginData) {
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // rzStatus overwrites the value loginSucceeded stored from isck.
    session->setIsRz(loginData.rzStatus);
    if (m_successBlock) {
        // The block is copied before the call, as in the account pages.
        Success block = m_successBlock;
        block(loginTime, userName, sign, DVTextOf(loginData.rzStatus));
    }
    if (const auto& button = DVLoginLinks::shared().floatingButton) {
        // The floating-button link gets the failed block, the login data, and whether to show
        // itself, which is the opposite of isHideSuspend.
        button(m_failedBlock, loginData, !session->isHideSuspend);
    }
    goBackToPreviousWindow();
}

void DVLoginVC::goBackToPreviousWindow() {
    // The local copy keeps the window alive for the animation block even after m_keyWindow is
    // emptied.
    std::shared_ptr<Window> window = m_keyWindow;
    if (!window) {
        return;
    }
    std::weak_ptr<DVLoginVC> weak = weakSelf();
    View::animate(
        0.3, [window] { window->setBackgroundColor(Color::clear()); },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen || !screen->m_keyWindow) {
                return;
            }
            screen->m_keyWindow->setHidden(true);
            // Lets the window go, and with it its controllers and this one, once the animation
            // that called here has returned.
            oskit::RunLoop& loop = screen->loop();
            // Moving the member into the posted task empties m_keyWindow at once, so a later call
            // returns early. The last reference drops only when the posted task is destroyed.
            loop.post([last = std::move(screen->m_keyWindow)] {});
        });
}
