#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Button.h"
#include "platform_sdk/core/DVLoginResponses.h"

namespace oskit::ui {
class ViewController;
class Window;
}  // namespace oskit::ui

// The floating button over the game after a login: one per process, on the top window, docking
// half hidden at the screen edge nearest to where the player drops it; a tap opens the user
// centre. It also runs the online-time report (every 120 s) and covers the screen for good when
// the server says the day's time is used up, and it keeps the login window's failure callback so
// that a logout in the user centre reaches the SDK's caller as code "-9".
class QZNHelperBtn : public oskit::ui::Button {
public:
    // (message, code)
    using FailedBlock = std::function<void(const std::string& message, const std::string& code)>;
    // Makes the user centre to present; `logoutBlock` is what its logout calls.
    using UserCentreMaker =
        std::function<std::shared_ptr<oskit::ui::ViewController>(std::function<void()> logoutBlock)>;

    static constexpr double kReportInterval = 120;
    // Half the button's width: how far it hangs past a docking edge, and the margin of the
    // fully visible places.
    static constexpr double kEdge = 60;
    static constexpr double kWidth = 60;
    static constexpr double kHeight = 90;
    static constexpr double kDragThreshold = 30;
    static constexpr double kMoveSpeed = 600;

    // Docking directions (btnAnimations).
    enum Direction { Left = 0, Top = 1, Right = 2, Bottom = 3, Stay = 4 };

    // The one button, made on first use and added to the top window (or to the top window of a
    // later show() when there was none yet).
    static QZNHelperBtn& shared();
    // The shared button's hidden flag (the first call makes the button).
    static void show();
    static void hide();
    static bool isHidden();
    // Takes the shared button off its window and stops its timer (tests; a process keeps it).
    static void resetShared();
    // The screen (the app's window) changed size: the button keeps the edge it docks at and stays
    // on the screen.
    static void screenResized();

    // The user centre a tap opens. Until one is registered a tap only shows the button again.
    static void setUserCentreMaker(UserCentreMaker maker);

    QZNHelperBtn();
    ~QZNHelperBtn() override;

    // Starts the online-time report: the first one goes out 120 s from now, then one every 120 s.
    // Starting again replaces the running timer, so there is never more than one.
    void startTimer();
    // Cancels the timer and forgets it (logout).
    void stopTimer();
    // A timer is kept (it may have been cancelled by the limit and not cleared yet).
    bool hasTimer() const { return m_hasTimer; }
    // The kept timer is still firing.
    bool isTimerRunning() const { return m_timer.active(); }

    const FailedBlock& failedBlock() const { return m_failedBlock; }
    void setFailedBlock(FailedBlock block) { m_failedBlock = std::move(block); }
    const LoginResult& loginData() const { return m_loginData; }
    void setLoginData(LoginResult data) { m_loginData = std::move(data); }

    int status() const { return m_status; }
    // Setting it runs the edge check.
    void setStatus(int status);
    int btnAnimations() const { return m_btnAnimations; }
    int screenFlag() const { return m_screenFlag; }
    bool isMoving() const { return m_isMoving; }
    int touchCount() const { return m_touchCount; }
    // The SDK picture shown now ("dv_suIcon_right.png", "dv_suIcon_left.png", "dv_suIcon_center.png").
    const std::string& imageName() const { return m_imageName; }
    double keyWindowWidth() const { return m_width; }
    double keyWindowHeight() const { return m_height; }

    // Touch-up-inside: a tap opens the user centre, the end of a drag docks.
    void endDo();
    // Which edge the button docks at from where it is now.
    int checkingDirection() const;
    void startAnimation(int direction);
    // Moves the centre to `point` at 600 points per second.
    void starMoveToCenter(oskit::ui::Point point);
    void recordScreenStatus();
    // While fully visible, brings a button sitting on an edge fully into view.
    void moveWhenTouchToChangesStatus();
    // Hides the button and presents the user centre from the top window's root controller.
    void doShowHelperVC();

    void touchesMoved(const oskit::ui::TouchList& touches) override;
    void draw(cairo_t* cairo) override;

private:
    void onTouchUpInside(oskit::ui::Control&) { endDo(); }
    void attachTo(oskit::ui::Window& window);
    void reportOnlineTime();
    void showLimitScreen();
    void setLook(const std::string& imageName, double rightInset, double leftInset);

    double m_width = 0;
    double m_height = 0;
    int m_status = 0;
    int m_btnAnimations = Right;
    int m_screenFlag = 0;
    bool m_isMoving = false;
    int m_touchCount = 0;
    oskit::LoopTimer m_timer;
    bool m_hasTimer = false;
    // Counts the timer's starts and stops: a report's answer counts only while the session that
    // sent it still runs.
    std::uint64_t m_session = 0;
    FailedBlock m_failedBlock;
    LoginResult m_loginData;
    std::string m_imageName;
};
