#include "platform_sdk/core/QZNHelperBtn.h"

#include <algorithm>
#include <cmath>

#include "oskit/foundation/Log.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVGameOverView.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/QZNWindowManager.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {

// Main thread only, as every view.
std::shared_ptr<QZNHelperBtn> g_shared;
QZNHelperBtn::UserCentreMaker g_userCentreMaker;

constexpr const char* kImageRight = "dv_suIcon_right.png";
constexpr const char* kImageLeft = "dv_suIcon_left.png";
constexpr const char* kImageCenter = "dv_suIcon_center.png";
// The drag look's alpha: a value the docked look (0.5) never has.
constexpr double kDockedAlpha = 0.5;
constexpr double kDragAlpha = 0.51;

// Distances are taken in single precision, as the platform's drag code does.
float distance(Point a, Point b) {
    const float dx = static_cast<float>(a.x - b.x);
    const float dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

QZNHelperBtn& QZNHelperBtn::shared() {
    if (!g_shared) {
        g_shared = std::make_shared<QZNHelperBtn>();
        if (Window* top = QZNWindowManager::topWindow()) {
            g_shared->attachTo(*top);
        }
    }
    return *g_shared;
}

void QZNHelperBtn::show() {
    QZNHelperBtn& button = shared();
    // Made before any window was up (or its window went): the top window of now takes it.
    if (!button.window()) {
        if (Window* top = QZNWindowManager::topWindow()) {
            button.attachTo(*top);
        }
    }
    button.setHidden(false);
}

void QZNHelperBtn::hide() {
    shared().setHidden(true);
}

bool QZNHelperBtn::isHidden() {
    return !g_shared || g_shared->View::isHidden();
}

void QZNHelperBtn::resetShared() {
    if (g_shared) {
        g_shared->stopTimer();
        g_shared->removeFromSuperview();
        g_shared.reset();
    }
    g_userCentreMaker = nullptr;
}

void QZNHelperBtn::screenResized() {
    if (!g_shared) {
        return;
    }
    QZNHelperBtn& button = *g_shared;
    const Window* top = QZNWindowManager::topWindow();
    const Size size = top ? top->bounds().size : Screen::main().bounds().size;
    if (size.width == button.m_width && size.height == button.m_height) {
        return;
    }
    // The same distance from the edge it is nearer to; its middle at most half its height from
    // the top or the bottom.
    const Point centre = button.center();
    const double x = centre.x >= button.m_width / 2 ? size.width - (button.m_width - centre.x) : centre.x;
    const double y = std::clamp(centre.y, kHeight / 2, std::max(kHeight / 2, size.height - kHeight / 2));
    button.m_width = size.width;
    button.m_height = size.height;
    button.setCenter(Point{x, y});
    button.m_screenFlag = button.m_height > button.m_width ? 1 : 0;
}

void QZNHelperBtn::setUserCentreMaker(UserCentreMaker maker) {
    g_userCentreMaker = std::move(maker);
}

QZNHelperBtn::QZNHelperBtn() {
    const Window* top = QZNWindowManager::topWindow();
    const Size size = top ? top->bounds().size : Screen::main().bounds().size;
    m_width = size.width;
    m_height = size.height;
    // Half of the button hangs past the right edge.
    setFrame(Rect(m_width - kWidth / 2, 30, kWidth, kHeight));
    setAlpha(kDockedAlpha);
    setLook(kImageRight, kWidth / 2, 0);
    setStatus(0);
    addTarget(this, &QZNHelperBtn::onTouchUpInside, oskit::ui::TouchUpInside);
    recordScreenStatus();
}

QZNHelperBtn::~QZNHelperBtn() = default;

void QZNHelperBtn::attachTo(Window& window) {
    window.addSubview(shared_from_this());
}

void QZNHelperBtn::setLook(const std::string& imageName, double rightInset, double leftInset) {
    m_imageName = imageName;
    setImage(UIImageDVColor::sdkImageNamed(imageName));
    setImageEdgeInsets(EdgeInsets{0, leftInset, 0, rightInset});
}

void QZNHelperBtn::draw(cairo_t* cairo) {
    // The picture fits (keeping its proportions) the part of the button its insets leave, which
    // is the visible half while docked.
    if (const ImagePtr picture = image(state())) {
        ViewRenderer::drawImage(cairo, *picture, insetRect(bounds(), imageEdgeInsets()),
                                ContentMode::ScaleAspectFit);
    }
}

void QZNHelperBtn::setStatus(int status) {
    m_status = status;
    moveWhenTouchToChangesStatus();
}

void QZNHelperBtn::recordScreenStatus() {
    m_screenFlag = m_height > m_width ? 1 : 0;
    moveWhenTouchToChangesStatus();
}

void QZNHelperBtn::moveWhenTouchToChangesStatus() {
    if (m_status != 1) {
        return;
    }
    // Each check reads the centre as the one before left it.
    if (center().x == 0) {
        starMoveToCenter(Point{kEdge, center().y});
    }
    if (center().x == m_width) {
        starMoveToCenter(Point{m_width - kEdge, center().y});
    }
    if (center().y == m_height) {
        starMoveToCenter(Point{center().x, m_height - kEdge});
    }
    if (center().y == 0) {
        starMoveToCenter(Point{center().x, kEdge});
    }
}

void QZNHelperBtn::starMoveToCenter(Point point) {
    const double duration = distance(center(), point) / kMoveSpeed;
    View::animate(duration, [this, point] { setCenter(point); });
}

void QZNHelperBtn::touchesMoved(const TouchList& touches) {
    Control::touchesMoved(touches);
    if (touches.empty() || !superview()) {
        return;
    }
    const ViewTouch& touch = *touches.front();
    const Point location = touch.locationIn(*superview());
    if (m_touchCount == 0) {
        m_touchCount = 1;
        return;
    }
    if (m_touchCount == 1) {
        if (distance(center(), location) < kDragThreshold) {
            return;
        }
        m_touchCount = 2;
    }
    if (touch.view != this) {
        return;
    }
    if (alpha() == kDockedAlpha) {
        setAlpha(kDragAlpha);
        setLook(kImageCenter, 0, 0);
    }
    m_isMoving = true;
    m_btnAnimations = Stay;
    starMoveToCenter(location);
}

void QZNHelperBtn::endDo() {
    m_touchCount = 0;
    recordScreenStatus();
    if (!m_isMoving) {
        doShowHelperVC();
        return;
    }
    m_isMoving = false;
    m_btnAnimations = checkingDirection();
    startAnimation(m_btnAnimations);
}

int QZNHelperBtn::checkingDirection() const {
    const double x = center().x;
    const double y = center().y;
    const float right = static_cast<float>(m_width - x);
    const float bottom = static_cast<float>(m_height - y);
    if (right <= kEdge) {
        if (bottom < right) {
            return Bottom;
        }
        return y < right ? Top : Right;
    }
    if (x <= kEdge) {
        if (y < x) {
            return Top;
        }
        return x > bottom ? Bottom : Left;
    }
    if (bottom < kEdge) {
        return Bottom;
    }
    return y < kEdge ? Top : Stay;
}

void QZNHelperBtn::startAnimation(int direction) {
    if (direction == Stay) {
        setStatus(1);
        return;
    }
    setStatus(0);
    const Window* host = window();
    const bool homeIndicator = host && host->safeAreaInsets().bottom > 0;
    View::animate(0.1, [this, direction, homeIndicator] {
        const Point c = center();
        switch (direction) {
            case Left:
                // A landscape device with a home indicator keeps the left edge for its gestures.
                if (homeIndicator && m_screenFlag == 0) {
                    setCenter(Point{kEdge, c.y});
                    setStatus(1);
                } else {
                    setCenter(Point{0, c.y});
                    setLook(kImageLeft, 0, kWidth / 2);
                    setAlpha(kDockedAlpha);
                }
                break;
            case Top:
                if (m_screenFlag == 1) {
                    setCenter(Point{c.x, kEdge});
                    m_btnAnimations = Stay;
                    setStatus(1);
                } else {
                    setCenter(Point{c.x, 0});
                }
                break;
            case Right:
                setCenter(Point{m_width, c.y});
                setAlpha(kDockedAlpha);
                setLook(kImageRight, kWidth / 2, 0);
                break;
            case Bottom:
                setCenter(Point{c.x, m_height});
                break;
            default:
                break;
        }
    });
}

void QZNHelperBtn::doShowHelperVC() {
    setHidden(true);
    std::weak_ptr<QZNHelperBtn> weak = std::static_pointer_cast<QZNHelperBtn>(shared_from_this());
    std::shared_ptr<ViewController> centre;
    if (g_userCentreMaker) {
        centre = g_userCentreMaker([weak] {
            const std::shared_ptr<QZNHelperBtn> button = weak.lock();
            if (!button) {
                return;
            }
            if (button->m_hasTimer) {
                button->stopTimer();
            }
            // Logged out as the game's own logout is: the login window that the logout opens
            // again waits for the player instead of logging the same account straight back in.
            ShareVale::sharedInstance()->setLoginStyle(2);
            DVLoginAPI::LonginOutSendToService();
            if (button->m_failedBlock) {
                const FailedBlock failed = button->m_failedBlock;
                failed("注销", "-9");
            }
        });
    }
    Window* top = QZNWindowManager::topWindow();
    ViewController* root = top ? top->rootViewController() : nullptr;
    if (!centre || !root) {
        oskit::nsLog("用户中心无法打开");
        setHidden(false);
        return;
    }
    centre->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    // A root that already presents something cannot present: the button comes back rather than
    // staying hidden with nothing open.
    if (!root->present(centre, true)) {
        oskit::nsLog("用户中心无法打开");
        setHidden(false);
    }
}

void QZNHelperBtn::startTimer() {
    oskit::nsLogDebug("开启定时器");
    // One timer only: a second start replaces the first (two logins must not double the reports).
    oskit::RunLoop& loop = window() ? window()->runLoop() : oskit::RunLoop::main();
    m_timer.addTimer(loop, kReportInterval, [this] { reportOnlineTime(); });
    m_hasTimer = true;
    ++m_session;
}

void QZNHelperBtn::stopTimer() {
    m_timer.cancel();
    m_hasTimer = false;
    ++m_session;
}

void QZNHelperBtn::reportOnlineTime() {
    std::weak_ptr<QZNHelperBtn> weak = std::static_pointer_cast<QZNHelperBtn>(shared_from_this());
    DVLoginAPI::doUploadUserOlineTimeBlock([weak, session = m_session](const oskit::Value&) {
        if (const std::shared_ptr<QZNHelperBtn> button = weak.lock()) {
            // The limit of an account that has logged out since (perhaps for another one) is not
            // the player's of now.
            if (button->m_session != session) {
                oskit::nsLogDebug("The online-time limit of an ended session is ignored");
                return;
            }
            // Cancelled but kept: a later logout still finds it and clears it.
            button->m_timer.cancel();
            button->showLimitScreen();
        }
    });
}

void QZNHelperBtn::showLimitScreen() {
    Window* top = QZNWindowManager::topWindow();
    if (!top) {
        return;
    }
    for (const ViewPtr& view : top->subviews()) {
        if (dynamic_cast<DVGameOverView*>(view.get())) {
            return;  // already covered
        }
    }
    top->addSubview(std::make_shared<DVGameOverView>(Screen::main().bounds()));
}
