/*
 * Runs one file's decoding on a worker thread and hands its pictures to the player through fields
 * guarded by m_lock. The constructor opens the file once and starts run(). run() opens a
 * VideoDecoder and, when it can, a VideoSoundQueue on the shared sound device, then loops: it
 * serves seek requests first, decodes while wantsDecode allows, and otherwise pumps sound and
 * waits on m_wake. The player's side (setPlaying, seek, takePicture and the queries) only changes
 * or reads the shared fields and notifies m_wake. m_seekGeneration lets the worker discard output
 * decoded before a seek, and every report is made with the lock released.
 */
#include "oskit/media/VideoItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "oskit/media/MediaVolume.h"
#include "oskit/media/OpenAlOutput.h"
#include "oskit/media/VideoSoundQueue.h"

namespace oskit::media {

namespace {

// Pictures decoded ahead: a few always, more while the sound needs the decoder to go on, never
// more than these bounds.
constexpr size_t kFewPictures = 8;
constexpr size_t kMostPictures = 32;
// Both caps apply together: at the largest picture the decoder allows (about 36 MiB as RGBA), one
// queued picture stays under this byte cap and two go over it, so at most two such pictures wait,
// however few that is against kFewPictures.
constexpr size_t kMostPictureBytes = 64u << 20;
// While sound plays, its buffers are looked after this often.
constexpr auto kSoundPoll = std::chrono::milliseconds(10);
// A picture due within this much of the position counts as due.
constexpr double kDueSlack = 0.001;

}  // namespace

// Opens the output at most once, under the lock, so every item sharing this device gets the same
// output; when that first attempt yields no device the result stays null and is never tried again.
OpenAlOutput* VideoSoundDevice::get() {
    std::lock_guard<std::mutex> hold(lock);
    if (!tried) {
        tried = true;
        auto opened = std::make_unique<OpenAlOutput>();
        if (opened->device()) {
            output = std::move(opened);
        }
    }
    return output.get();
}

VideoSoundDevice::~VideoSoundDevice() = default;

namespace {

// -1 where the file cannot be opened (the decoder then reports why) or open files have no names.
int openHeld(const std::string& path) {
    // Checked once per process: reading through /proc/self/fd/N works only where that directory
    // exists, and without it the -1 makes the item read the path itself.
    static const bool namesOfOpenFiles = ::access("/proc/self/fd", X_OK) == 0;
    if (!namesOfOpenFiles || path.empty()) {
        return -1;
    }
    // O_NONBLOCK: a FIFO does not stall the caller here (the worker's own open waits for it).
    int fd = -1;
    // Retried when a signal interrupts the call, so -1 comes back only for a real failure.
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

// m_readPath depends on m_file; this works because the header declares m_file first, and members
// are initialised in declaration order. The worker starts last, so run() sees every member set.
VideoItem::VideoItem(std::string path, std::shared_ptr<VideoSoundDevice> sound, Reports reports)
    : m_path(std::move(path)),
      m_file(openHeld(m_path)),
      m_readPath(m_file >= 0 ? "/proc/self/fd/" + std::to_string(m_file) : m_path),
      m_soundDevice(std::move(sound)),
      m_reports(std::move(reports)) {
    m_worker = std::thread([this] { run(); });
}

// m_stop is set under the lock so the worker cannot miss it between its check and its wait. The
// join comes before the close, since the worker may still reopen m_readPath, which names m_file.
VideoItem::~VideoItem() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    if (m_file >= 0) {
        ::close(m_file);
    }
}

void VideoItem::setPlaying(bool playing) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_playing = playing;
    }
    m_wake.notify_all();
}

// Queued pictures go at once so the player cannot take one from before the target; the generation
// bump makes the worker discard whatever next() returns meanwhile, and m_decodedUntil restarts at
// the target.
void VideoItem::seek(double seconds) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pictures.clear();
        m_pictureBytes = 0;
        m_seekRequested = true;
        m_seekTarget = seconds;
        ++m_seekGeneration;
        m_decodedAll = false;
        m_decodedUntil = seconds;
    }
    m_wake.notify_all();
}

bool VideoItem::takePicture(double position, bool firstEvenIfEarly, VideoPicture* out) {
    bool took = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Takes each due picture in order and leaves the last in `out`: with pictures at 1.00,
        // 1.04 and 1.08 and position 1.05, the first two are taken and `out` holds 1.04. With
        // firstEvenIfEarly the first is taken whatever its time, later ones only if due.
        while (!m_pictures.empty() &&
               (m_pictures.front().time <= position + kDueSlack || (firstEvenIfEarly && !took))) {
            m_pictureBytes -= m_pictures.front().rgba.size();
            *out = std::move(m_pictures.front());
            m_pictures.pop_front();
            took = true;
        }
    }
    // Notifies only when something was removed, since only that can make room for wantsDecode.
    if (took) {
        m_wake.notify_all();
    }
    return took;
}

bool VideoItem::hasPicture(double position, bool firstEvenIfEarly) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_pictures.empty() && (firstEvenIfEarly || m_pictures.front().time <= position + kDueSlack);
}

bool VideoItem::decodedBeyond(double position) const {
    std::lock_guard<std::mutex> hold(m_lock);
    // A failed item also counts as decoded beyond any position, so it never reads as stalled.
    return m_decodedAll || m_failed || m_decodedUntil > position;
}

bool VideoItem::finished(double* end) const {
    std::lock_guard<std::mutex> hold(m_lock);
    // Not finished while pictures remain queued, so every picture is taken before the end; a
    // failed item never reports finished.
    if (!m_decodedAll || m_failed || !m_pictures.empty()) {
        return false;
    }
    *end = m_end;
    return true;
}

bool VideoItem::wantsDecode(bool hasVideo, const VideoSoundQueue* sound) const {
    if (sound && sound->overfull()) {
        return false;
    }
    // Without pictures the sound sets the pace; sound that has nowhere to go is decoded and dropped.
    if (!hasVideo) {
        return !sound || sound->wantsMore();
    }
    if (m_pictureBytes >= kMostPictureBytes || m_pictures.size() >= kMostPictures) {
        return false;
    }
    // Past kFewPictures, decoding goes on only while the sound wants more, so audio is not starved
    // while pictures wait to be taken.
    return m_pictures.size() < kFewPictures || (sound && sound->wantsMore());
}

// m_failed is set under the lock, then the lock is released around the report so the callback
// never runs holding it; callers must re-read shared state afterwards.
void VideoItem::fail(std::unique_lock<std::mutex>& hold, const std::string& reason) {
    m_failed = true;
    hold.unlock();
    m_reports.failed(reason);
    hold.lock();
}

void VideoItem::run() {
    VideoDecoder decoder;
    long status = decoder.open(m_readPath);
    if (status != VideoDecoder::kOk) {
        std::unique_lock<std::mutex> hold(m_lock);
        fail(hold, VideoDecoder::statusText(status));
        return;
    }
    OpenAlOutput* output = nullptr;
    std::unique_ptr<VideoSoundQueue> sound;
    // Sound is set up only when the file has audio and a device exists; any failure on the way
    // leaves `sound` null, and the audio is then decoded and dropped.
    if (decoder.hasAudio() && m_soundDevice) {
        output = m_soundDevice->get();
        if (output && output->makeCurrentOnThisThread()) {
            sound = std::make_unique<VideoSoundQueue>();
            if (!sound->open(decoder.soundRate(), decoder.soundChannels())) {
                sound.reset();
            }
        }
    }
    const bool hasVideo = decoder.hasVideo();
    // Turns frame counts into seconds: 4800 frames at 48000 Hz last 0.1 s.
    const double rate = decoder.soundRate();
    VideoPicture picture;
    VideoSound piece;
    bool announced = false;
    bool over = false;  // decoded to the end, or failed
    double from = 0;    // what ends before this is dropped (after a seek)
    double end = 0;

    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stop) {
        // Seek requests are served before any decoding; `continue` then re-checks m_stop and any
        // newer request. `from` is the cut-off below which decoded output is dropped.
        if (m_seekRequested) {
            m_seekRequested = false;
            from = m_seekTarget;
            hold.unlock();
            if (sound) {
                sound->clear();
            }
            // A file that cannot seek is read again from its start.
            status = decoder.seek(from);
            if (status != VideoDecoder::kOk) {
                status = decoder.open(m_readPath);
            }
            hold.lock();
            end = from;
            m_decodedUntil = from;
            // Taken from m_failed, so a failed item stays stopped after a seek while one that
            // reached its end decodes again.
            over = m_failed;
            if (!m_failed && status != VideoDecoder::kOk) {
                over = true;
                fail(hold, VideoDecoder::statusText(status));
            }
            continue;
        }
        // Read once under the lock so the pump and the wait below use the same value.
        const bool playing = m_playing;
        if (over || !wantsDecode(hasVideo, sound.get())) {
            if (sound) {
                hold.unlock();
                sound->pump(playing, over, mediaVolume());
                hold.lock();
            }
            if (m_stop || m_seekRequested) {
                continue;
            }
            // While sound plays the worker wakes every kSoundPoll to pump it; otherwise it sleeps
            // until a call notifies m_wake.
            if (sound && playing) {
                m_wake.wait_for(hold, kSoundPoll);
            } else {
                m_wake.wait(hold);
            }
            continue;
        }
        // Taken before unlocking, so a seek during next() shows up as a changed generation
        // afterwards.
        const uint64_t generation = m_seekGeneration;
        hold.unlock();
        const VideoDecoder::Output result = decoder.next(&picture, &piece, &status);
        // Only sound ending after `from` is kept, cut by whole frames: from = 10.0 and a piece at
        // 9.98 with 2048 frames at 48000 Hz gives skip = 960, so the append starts 960 × 2 ×
        // channels bytes in.
        if (result == VideoDecoder::Output::Sound && sound && piece.time + piece.frames / rate > from) {
            const auto skip = std::clamp<int64_t>(static_cast<int64_t>((from - piece.time) * rate), 0, piece.frames);
            sound->append(piece.pcm.data() + skip * 2 * decoder.soundChannels(), piece.frames - skip);
        }
        if (sound) {
            sound->pump(playing, result == VideoDecoder::Output::End, mediaVolume());
        }
        hold.lock();
        if (generation != m_seekGeneration) {
            // Decoded for the position before a seek.
            continue;
        }
        switch (result) {
        case VideoDecoder::Output::Picture:
            // The seek lands on the key frame at or before the target, so pictures ending by
            // `from` are dropped.
            if (picture.time + picture.duration <= from) {
                break;
            }
            end = std::max(end, picture.time + picture.duration);
            m_decodedUntil = end;
            m_pictureBytes += picture.rgba.size();
            m_pictures.push_back(std::move(picture));
            picture = {};
            // The first kept picture announces readiness with its size; width and height are
            // copied before unlocking because the player may take the picture meanwhile.
            if (!announced) {
                announced = true;
                const int width = m_pictures.back().width, height = m_pictures.back().height;
                hold.unlock();
                m_reports.ready(decoder.declaredDuration(), width, height);
                hold.lock();
            }
            break;
        case VideoDecoder::Output::Sound:
            end = std::max(end, piece.time + piece.frames / rate);
            // Without video, sound alone advances m_decodedUntil and announces readiness with a 0
            // × 0 size.
            if (!hasVideo) {
                m_decodedUntil = end;
            }
            if (!announced && !hasVideo) {
                announced = true;
                hold.unlock();
                m_reports.ready(decoder.declaredDuration(), 0, 0);
                hold.lock();
            }
            break;
        case VideoDecoder::Output::End:
            over = true;
            m_decodedAll = true;
            m_end = end;
            // Reaching the end with nothing announced means nothing decodable came, which is
            // reported as a failure.
            if (!announced) {
                fail(hold, "nothing in the file could be decoded");
            }
            break;
        case VideoDecoder::Output::Failed:
            over = true;
            fail(hold, VideoDecoder::statusText(status));
            break;
        }
    }
    hold.unlock();
    // The source and buffers go while the output's context is still this thread's.
    sound.reset();
    if (output) {
        OpenAlOutput::clearThreadContext();
    }
}

}  // namespace oskit::media
