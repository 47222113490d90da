#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/media/VideoDecoder.h"

namespace oskit::media {

class VideoItem;
struct VideoSoundDevice;

// A small media player (the platform's AVPlayer): plays one file at a time, its pictures decoded
// ahead on a worker thread and shown in time by whoever draws them (VideoPlayerView), its sound
// played through OpenAL at the device's media volume. Time runs on the run loop's clock. Reports
// come on the run loop: ready once the file's first picture (or sound) is decoded, ended when
// playback reaches the end, failed when the file cannot be played. Main thread.
class VideoPlayer {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    explicit VideoPlayer(RunLoop& loop);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The reports; each is called on the run loop, for the current file only.
    void setReadyHandler(std::function<void()> handler) { m_onReady = std::move(handler); }
    void setEndedHandler(std::function<void()> handler) { m_onEnded = std::move(handler); }
    void setFailedHandler(std::function<void(const std::string& reason)> handler) {
        m_onFailed = std::move(handler);
    }

    // Replaces the current file (what was playing stops); playback starts paused at 0.
    void load(const std::string& path);
    // Plays from the current time; before the file is ready it starts once it is. At the end it
    // stays at the end: seek back first.
    void play();
    void pause();
    void seek(double seconds);

    Status status() const { return m_status; }
    const std::string& failureReason() const { return m_failure; }
    bool isPlaying() const { return m_playing; }
    bool atEnd() const { return m_ended; }
    double currentTime() const;
    // The file's length in seconds: what it declares until its end has been reached; 0 unknown.
    double duration() const { return m_duration; }
    // Whether decoding is ahead of the position, so playback goes on without a stall.
    bool isLikelyToKeepUp() const;
    int videoWidth() const { return m_width; }
    int videoHeight() const { return m_height; }

    // --- for the view that shows the pictures
    // Moves the picture on screen to the one due now; true when it changed.
    bool advancePicture();
    // A picture is due that is not yet on screen.
    bool hasDuePicture() const;
    // The picture on screen, or null before the first.
    const VideoPicture* picture() const { return m_hasPicture ? &m_picture : nullptr; }
    // Goes up each time the picture on screen changes.
    uint64_t pictureNumber() const { return m_pictureNumber; }

private:
    // The playback position, not held to the declared duration.
    double position() const;
    void itemReady(double duration, int width, int height);
    void itemFailed(const std::string& reason);
    void tick();
    void startTicking();
    void stopTicking();

    RunLoop& m_loop;
    std::shared_ptr<VideoSoundDevice> m_sound;
    std::unique_ptr<VideoItem> m_item;
    // Reports posted by an item's worker reach the player only while this token lives.
    std::shared_ptr<int> m_token;
    std::function<void()> m_onReady;
    std::function<void()> m_onEnded;
    std::function<void(const std::string&)> m_onFailed;

    Status m_status = Status::Unknown;
    std::string m_failure;
    bool m_playing = false;
    bool m_playWhenReady = false;
    bool m_ended = false;
    // After a load or a seek the next picture shows even before its time.
    bool m_needFirstPicture = false;
    // Position: `m_base` seconds at clock time `m_startedAt` when playing, `m_base` when not.
    double m_base = 0;
    double m_startedAt = 0;
    double m_duration = 0;
    int m_width = 0;
    int m_height = 0;
    LoopTimer m_ticker;  // the loop may end before the player

    VideoPicture m_picture;
    bool m_hasPicture = false;
    uint64_t m_pictureNumber = 0;
};

}  // namespace oskit::media
