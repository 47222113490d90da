#pragma once

#include <memory>
#include <string>

namespace oskit::media {
class VideoPlayer;
}

namespace tavix {

class TavixAVPlayerViewController;
class VideoView;

// The platform side of a script's video element: owns the player (made at the first load and
// kept; later loads swap its file) and the full-screen player controller, presents the controller
// over the game to play, and turns the player's reports into the element's events. The video's
// volume is the device's media volume. Main thread.
class VideoViewHolder {
public:
    explicit VideoViewHolder(VideoView* view);
    ~VideoViewHolder();
    VideoViewHolder(const VideoViewHolder&) = delete;
    VideoViewHolder& operator=(const VideoViewHolder&) = delete;

    void load(const std::string& path);
    void setFilePath(const std::string& path);
    // Presents the player full screen and plays (from 0 after an end); the rectangle is not used:
    // the video always fills the screen, aspect-fit.
    void playWithRect(float x, float y, float width, float height);
    void pause();
    void close() { pause(); }
    void setCurrentTime(float seconds);
    float getCurrentTime() const;
    float getDuration() const;
    void setVolume(float volume);
    float getVolume() const;
    // Pauses, takes the player off the screen and stops listening to it.
    void destroy();

    // The player's reports and the controller's dismissal.
    void onVideoCanPlay();
    void onVideoEnded();
    void onControlDismissing();
    void onPlayStateChanged();

    oskit::media::VideoPlayer* player() const { return m_player.get(); }
    TavixAVPlayerViewController* controller() const { return m_controller.get(); }
    bool isItemPlayEnd() const { return m_isItemPlayEnd; }

private:
    void addObservers();

    VideoView* m_videoView;
    std::shared_ptr<oskit::media::VideoPlayer> m_player;
    std::shared_ptr<TavixAVPlayerViewController> m_controller;
    bool m_isItemPlayEnd = false;
};

}  // namespace tavix
