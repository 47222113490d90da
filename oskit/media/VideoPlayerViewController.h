#pragma once

#include <memory>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/ViewController.h"

namespace oskit::ui {
class Button;
class Control;
class Label;
}  // namespace oskit::ui

namespace oskit::media {

class VideoPlayer;
class VideoPlayerView;

// The full-screen player (AVPlayerViewController): the player's pictures aspect-fit over black,
// with its own controls: "Done" closes it, a play/pause button, the time played and the length.
// A tap on the picture hides or shows the controls. Closing it pauses the player; subclasses
// learn of it in viewWillDisappear with isBeingDismissed().
class VideoPlayerViewController : public ui::ViewController {
public:
    VideoPlayerViewController();
    ~VideoPlayerViewController() override;

    void setPlayer(std::shared_ptr<VideoPlayer> player);
    const std::shared_ptr<VideoPlayer>& player() const { return m_player; }
    bool showsPlaybackControls() const { return m_showsControls; }
    void setShowsPlaybackControls(bool shows);

    // After the view loaded (tests and subclasses).
    VideoPlayerView* playerView() const { return m_playerView.get(); }
    ui::Button* doneButton() const { return m_done.get(); }
    ui::Button* playButton() const { return m_playButton.get(); }
    ui::Label* timeLabel() const { return m_time.get(); }

    // The time label's text for a position and a length: "m:ss / m:ss".
    static std::string timeText(double position, double duration);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void layout();
    void refreshControls();
    void done(ui::Control& sender);
    void togglePlay(ui::Control& sender);
    void stopRefreshing();

    std::shared_ptr<VideoPlayer> m_player;
    std::shared_ptr<VideoPlayerView> m_playerView;
    std::shared_ptr<ui::Button> m_done;
    std::shared_ptr<ui::View> m_bar;
    std::shared_ptr<ui::Button> m_playButton;
    std::shared_ptr<ui::Label> m_time;
    bool m_showsControls = true;
    bool m_controlsHidden = false;
    LoopTimer m_refresh;  // on the window's loop, which may end first
};

}  // namespace oskit::media
