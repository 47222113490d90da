/*
 * A full-screen controller that shows a VideoPlayerView under its own controls: a "Done" button at
 * the top left and a bar at the bottom with a play/pause button and a time label. loadView builds
 * the views once. From then on, layout sets every frame whenever the root lays out or a tap flips
 * the controls' visibility. refreshControls reads the player's state into the button title and the
 * label. It runs on a quarter-second timer that viewWillAppear starts and that disappearing or
 * destruction cancels. Dismissal pauses the player.
 */
#include "oskit/media/VideoPlayerViewController.h"

#include <cmath>
#include <cstdio>

#include "oskit/media/VideoPlayer.h"
#include "oskit/media/VideoPlayerView.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Window.h"

namespace oskit::media {

namespace {

constexpr double kMargin = 16;
constexpr double kBarHeight = 44;
// The time label has one-second resolution, so four refreshes a second keep it close to the
// player.
constexpr double kRefreshSeconds = 0.25;

std::shared_ptr<ui::Button> makeButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setFont(text::Font::boldSystem(15));
    button->setBackgroundColor(ui::Color::gray(0.1, 0.6));
    button->setCornerRadius(8);
    return button;
}

std::string clockText(double seconds) {
    const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

VideoPlayerViewController::VideoPlayerViewController() {
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

VideoPlayerViewController::~VideoPlayerViewController() {
    stopRefreshing();
}

std::string VideoPlayerViewController::timeText(double position, double duration) {
    return clockText(position) + " / " + clockText(duration);
}

// Before the view loads, this only stores the player. loadView hands it to the player view later.
void VideoPlayerViewController::setPlayer(std::shared_ptr<VideoPlayer> player) {
    m_player = std::move(player);
    if (m_playerView) {
        m_playerView->setPlayer(m_player);
        refreshControls();
    }
}

void VideoPlayerViewController::setShowsPlaybackControls(bool shows) {
    // m_done is only set by loadView, so it tells whether there are views to lay out yet.
    m_showsControls = shows;
    if (m_done) {
        layout();
    }
}

void VideoPlayerViewController::loadView() {
    ui::Window* w = window();
    // The root starts at the window's bounds, or 320x480 without a window, until its own layout
    // callback resizes it.
    auto root = std::make_shared<ui::LayoutCallbackView>(w ? w->bounds() : ui::Rect(0, 0, 320, 480));
    m_playerView = std::make_shared<VideoPlayerView>();
    m_playerView->setPlayer(m_player);
    m_playerView->setTapHandler([this] {
        m_controlsHidden = !m_controlsHidden;
        layout();
    });
    root->addSubview(m_playerView);

    m_done = makeButton("Done");
    m_done->addTarget(this, &VideoPlayerViewController::done, ui::TouchUpInside);
    root->addSubview(m_done);

    m_bar = std::make_shared<ui::View>();
    m_bar->setBackgroundColor(ui::Color::gray(0.1, 0.6));
    m_bar->setCornerRadius(8);
    m_playButton = makeButton("Play");
    m_playButton->setBackgroundColor(ui::Color::clear());
    m_playButton->addTarget(this, &VideoPlayerViewController::togglePlay, ui::TouchUpInside);
    m_bar->addSubview(m_playButton);
    m_time = std::make_shared<ui::Label>();
    m_time->setTextColor(ui::Color::white());
    m_time->setFont(text::Font::system(13));
    m_time->setTextAlignment(text::TextAlignment::Right);
    m_bar->addSubview(m_time);
    root->addSubview(m_bar);

    // Each root layout reruns layout, so frames follow rotation or window resizes.
    root->onLayout = [this] { layout(); };
    setView(root);
    // The frames and texts are right before the first appearance, not only after the first tick.
    layout();
    refreshControls();
}

// Frames are set even while the controls are hidden, so a tap only has to flip visibility. With
// 320x480 bounds the bar is at (16, 420) and 288 wide, and the time label starts at x 80 and is
// 196 wide.
void VideoPlayerViewController::layout() {
    if (!isViewLoaded()) {
        return;
    }
    const ui::Rect bounds = view().bounds();
    m_playerView->setFrame(bounds);
    const bool visible = m_showsControls && !m_controlsHidden;
    m_done->setHidden(!visible);
    m_bar->setHidden(!visible);
    m_done->setFrame(ui::Rect(kMargin, kMargin, 72, 36));
    // This keeps the width non-negative when the bounds are narrower than the two margins.
    const double barWidth = std::max(0.0, bounds.size.width - 2 * kMargin);
    m_bar->setFrame(ui::Rect(kMargin, bounds.size.height - kMargin - kBarHeight, barWidth, kBarHeight));
    m_playButton->setFrame(ui::Rect(4, 4, 72, kBarHeight - 8));
    m_time->setFrame(ui::Rect(80, 0, std::max(0.0, barWidth - 92), kBarHeight));
}

void VideoPlayerViewController::refreshControls() {
    // The controls exist only after loadView. setPlayer can call this earlier.
    if (!m_playButton) {
        return;
    }
    const bool playing = m_player && m_player->isPlaying();
    const std::string title = playing ? "Pause" : "Play";
    // Titles and text are set only when they change, so most quarter-second ticks leave the
    // controls untouched.
    if (m_playButton->currentTitle() != title) {
        m_playButton->setTitle(title);
    }
    const std::string time = m_player ? timeText(m_player->currentTime(), m_player->duration()) : timeText(0, 0);
    if (m_time->text() != time) {
        m_time->setText(time);
    }
}

void VideoPlayerViewController::viewWillAppear(bool) {
    refreshControls();
    // The view's window is preferred, and the controller's is the fallback. Without a window there
    // is no loop to run the timer on.
    ui::Window* w = view().window() ? view().window() : window();
    // A repeated appearance keeps the running timer instead of adding a second one.
    if (!w || m_refresh.active()) {
        return;
    }
    m_refresh.addTimer(w->runLoop(), kRefreshSeconds, [this] { refreshControls(); });
}

void VideoPlayerViewController::viewWillDisappear(bool) {
    stopRefreshing();
    // The player is paused only when this controller is going away, not when something else covers
    // it.
    if (isBeingDismissed() && m_player) {
        m_player->pause();
    }
}

void VideoPlayerViewController::stopRefreshing() {
    m_refresh.cancel();
}

void VideoPlayerViewController::done(ui::Control&) {
    dismiss(true);
}

void VideoPlayerViewController::togglePlay(ui::Control&) {
    if (!m_player) {
        return;
    }
    if (m_player->isPlaying()) {
        m_player->pause();
    } else {
        // Play at the end rewinds to 0 first, so the button restarts the video.
        if (m_player->atEnd()) {
            m_player->seek(0);
        }
        m_player->play();
    }
    // The title flips right away instead of waiting up to 0.25 s for the tick.
    refreshControls();
}

}  // namespace oskit::media
