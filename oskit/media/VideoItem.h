#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "oskit/media/VideoDecoder.h"

namespace oskit::media {

class OpenAlOutput;

// The sound output that a player's files share, opened when the first of them has sound.
struct VideoSoundDevice {
    std::mutex lock;
    std::unique_ptr<OpenAlOutput> output;
    bool tried = false;
    // The output, or null when there is none to be had.
    OpenAlOutput* get();
    ~VideoSoundDevice();
};

// One file being played (the player's current item): a worker thread opens and decodes it,
// keeping a few pictures ready for the player to take when they are due and feeding the sound to
// OpenAL, and reports readiness and failure through callbacks called on the worker. Destroying the
// item stops the worker and waits for it.
class VideoItem {
public:
    struct Reports {
        std::function<void(double declaredDuration, int width, int height)> ready;
        std::function<void(const std::string& reason)> failed;
    };

    VideoItem(std::string path, std::shared_ptr<VideoSoundDevice> sound, Reports reports);
    ~VideoItem();
    VideoItem(const VideoItem&) = delete;
    VideoItem& operator=(const VideoItem&) = delete;

    void setPlaying(bool playing);
    // Drops what is decoded and goes on from `seconds`.
    void seek(double seconds);

    // Takes the latest picture due at `position` into `out` (dropping the ones before it, which
    // came too late to be shown); with `firstEvenIfEarly`, takes the next one even if it is not due.
    bool takePicture(double position, bool firstEvenIfEarly, VideoPicture* out);
    bool hasPicture(double position, bool firstEvenIfEarly) const;
    // Whether what is decoded reaches past `position` (or the file is decoded to its end).
    bool decodedBeyond(double position) const;
    // True once everything is decoded and every picture taken; `end` is when the last picture or
    // sound ends.
    bool finished(double* end) const;

private:
    void run();
    // Whether the worker should decode now (called with the lock held).
    bool wantsDecode(bool hasVideo, const class VideoSoundQueue* sound) const;
    void fail(std::unique_lock<std::mutex>& hold, const std::string& reason);

    const std::string m_path;
    // The file, opened once as the item is made; the decoder reads it through m_readPath, also
    // when it opens it again to start over, so a path that leads elsewhere meanwhile (or a name of
    // an open file of the caller's, which the caller may close) does not change what plays.
    const int m_file;
    const std::string m_readPath;
    const std::shared_ptr<VideoSoundDevice> m_soundDevice;
    const Reports m_reports;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<VideoPicture> m_pictures;
    size_t m_pictureBytes = 0;
    bool m_playing = false;
    bool m_stop = false;
    bool m_seekRequested = false;
    double m_seekTarget = 0;
    uint64_t m_seekGeneration = 0;
    bool m_decodedAll = false;
    bool m_failed = false;
    double m_end = 0;
    double m_decodedUntil = 0;
    std::thread m_worker;
};

}  // namespace oskit::media
