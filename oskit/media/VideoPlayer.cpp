/*
 * Keeps the playback clock on the run loop and drives one VideoItem at a time. The position is
 * m_base plus the clock time since m_startedAt while playing; play, pause and seek rebase it.
 * Reports from the item's worker are posted to the loop and run only while the token made by load
 * still lives. A timer ticks while playing to take due pictures and detect the end.
 */
#include "oskit/media/VideoPlayer.h"

#include <algorithm>

#include "oskit/media/OpenAlOutput.h"
#include "oskit/media/VideoItem.h"

namespace oskit::media {

namespace {

// How often a playing player looks for its end and drops pictures no one showed in time.
constexpr double kTickSeconds = 1.0 / 60;
// Playback keeps up while this much beyond the position is decoded.
constexpr double kKeepUpSeconds = 0.05;

}  // namespace

VideoPlayer::VideoPlayer(RunLoop& loop) : m_loop(loop), m_sound(std::make_shared<VideoSoundDevice>()) {
    OpenAlOutput::chooseOutput();
}

// The timer stops first so tick cannot run; the token goes before the item so reports already
// posted are ignored; resetting the item then joins its worker.
VideoPlayer::~VideoPlayer() {
    stopTicking();
    m_token.reset();
    m_item.reset();
}

// The old item is destroyed, its worker joined, before a new token exists, so anything it posted
// sees an expired token.
void VideoPlayer::load(const std::string& path) {
    stopTicking();
    m_item.reset();
    m_token = std::make_shared<int>(0);
    m_status = Status::Unknown;
    m_failure.clear();
    m_playing = m_playWhenReady = m_ended = m_needFirstPicture = false;
    m_base = m_startedAt = m_duration = 0;
    m_width = m_height = 0;
    m_hasPicture = false;
    m_picture = {};

    std::weak_ptr<int> token = m_token;
    RunLoop& loop = m_loop;
    VideoItem::Reports reports;
    // Runs on the worker and only posts, so the player's state is touched on the loop alone;
    // `this` is used only after the token check.
    reports.ready = [this, token, &loop](double duration, int width, int height) {
        loop.post([this, token, duration, width, height] {
            if (!token.expired()) {
                itemReady(duration, width, height);
            }
        });
    };
    reports.failed = [this, token, &loop](const std::string& reason) {
        loop.post([this, token, reason] {
            if (!token.expired()) {
                itemFailed(reason);
            }
        });
    };
    m_needFirstPicture = true;
    m_item = std::make_unique<VideoItem>(path, m_sound, std::move(reports));
}

void VideoPlayer::play() {
    if (!m_item || m_status == Status::Failed) {
        return;
    }
    // Before the file is ready the request is kept, and itemReady starts playback.
    if (m_status == Status::Unknown) {
        m_playWhenReady = true;
        return;
    }
    // At the end nothing happens until a seek clears m_ended.
    if (m_playing || m_ended) {
        return;
    }
    m_playing = true;
    m_startedAt = m_loop.clock().now();
    m_item->setPlaying(true);
    startTicking();
}

void VideoPlayer::pause() {
    m_playWhenReady = false;
    if (!m_playing) {
        return;
    }
    // The position is frozen before m_playing goes false, since position() reads m_playing.
    m_base = position();
    m_playing = false;
    m_item->setPlaying(false);
    stopTicking();
}

void VideoPlayer::seek(double seconds) {
    if (!m_item) {
        return;
    }
    // Clamped to 0 and, when the length is known, to it: in a 120 s file, seek(-3) goes to 0 and
    // seek(500) to 120.
    seconds = std::max(0.0, seconds);
    if (m_duration > 0) {
        seconds = std::min(seconds, m_duration);
    }
    m_base = seconds;
    m_startedAt = m_loop.clock().now();
    m_ended = false;
    m_needFirstPicture = true;
    m_item->seek(seconds);
    // startTicking does nothing when the timer is already active.
    if (m_playing) {
        startTicking();
    }
}

double VideoPlayer::position() const {
    return m_playing ? m_base + m_loop.clock().now() - m_startedAt : m_base;
}

double VideoPlayer::currentTime() const {
    const double position = this->position();
    return std::max(0.0, m_duration > 0 ? std::min(position, m_duration) : position);
}

bool VideoPlayer::advancePicture() {
    if (!m_item || !m_item->takePicture(position(), m_needFirstPicture, &m_picture)) {
        return false;
    }
    m_needFirstPicture = false;
    m_hasPicture = true;
    ++m_pictureNumber;
    return true;
}

bool VideoPlayer::hasDuePicture() const {
    return m_item && m_item->hasPicture(position(), m_needFirstPicture);
}

bool VideoPlayer::isLikelyToKeepUp() const {
    return m_item && m_item->decodedBeyond(position() + kKeepUpSeconds);
}

void VideoPlayer::itemReady(double duration, int width, int height) {
    m_status = Status::ReadyToPlay;
    m_duration = duration;
    m_width = width;
    m_height = height;
    // Copied before the handler runs, since the handler may call load or destroy the player.
    const std::weak_ptr<int> alive = m_token;
    if (m_onReady) {
        m_onReady();
    }
    // The handler may have destroyed the player or given it another file.
    if (!alive.expired() && m_playWhenReady) {
        m_playWhenReady = false;
        play();
    }
}

void VideoPlayer::itemFailed(const std::string& reason) {
    // The position is frozen first, as in pause.
    if (m_playing) {
        m_base = position();
    }
    m_status = Status::Failed;
    m_failure = reason;
    m_playing = m_playWhenReady = false;
    if (m_item) {
        m_item->setPlaying(false);
    }
    stopTicking();
    if (m_onFailed) {
        m_onFailed(reason);
    }
}

void VideoPlayer::tick() {
    if (!m_playing || !m_item) {
        stopTicking();
        return;
    }
    // Pictures go even when no view shows them, so decoding goes on to the end.
    advancePicture();
    double end = 0;
    // Ends only once every picture is taken and the clock has passed the decoded end; an unknown
    // duration then becomes that end.
    if (!m_item->finished(&end) || position() < end) {
        return;
    }
    m_base = end;
    if (m_duration <= 0) {
        m_duration = end;
    }
    m_playing = false;
    m_ended = true;
    m_item->setPlaying(false);
    stopTicking();
    if (m_onEnded) {
        m_onEnded();
    }
}

void VideoPlayer::startTicking() {
    if (!m_ticker.active()) {
        m_ticker.addTimer(m_loop, kTickSeconds, [this] { tick(); });
    }
}

void VideoPlayer::stopTicking() {
    m_ticker.cancel();
}

}  // namespace oskit::media
