/*
 * Plays one sound for one element in one of two modes: audible, on a pooled OpenAL source, or
 * silent, on the steady clock. play finds the cache and takes a source, then calls startPlayback
 * at once or, while the cache is not ready, registers as a waiter on the cache. startPlayback then
 * picks one of three outcomes: a clock parked at the end, playOnSource on a source, or a silent
 * clock from the start position. takeFreeSource moves a silent player onto a freed source, and
 * checkEnded is polled to report ends. On teardown the stream thread is always ended before the
 * source is touched, and the source is handed back before the buffers are deleted.
 */
#include "runtime/services/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEngine.h"

namespace tavix {

// m_pausedByEngine starts from the engine's pause state, and is false without an engine.
AudioPlayer::AudioPlayer(AudioEngine* engine, AudioPlayerOwner* owner)
    : m_pausedByEngine(engine && engine->paused()), m_owner(owner), m_engine(engine) {}

AudioPlayer::~AudioPlayer() {
    // release runs while m_engine is still set, so the source goes back to the pool before the
    // engine forgets this player.
    release();
    if (m_engine) {
        m_engine->forgetPlayer(this);
    }
}

// alGetError also resets the AL error flag, so each check sees only errors raised since the last
// one; `site` only tells the log lines apart.
bool AudioPlayer::alOk(int site) {
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logMessage(LogError, "AP:%d alError 0x%04X\n", site, error);
        return false;
    }
    return true;
}

void AudioPlayer::setVolume(float volume) {
    // The volume is always kept; a player without a playing source gets it from playOnSource when
    // it next starts.
    m_volume = volume;
    if (m_source && m_playing) {
        alSourcef(m_source, AL_GAIN, volume);
        alOk(20);
    }
}

void AudioPlayer::setRate(float rate) {
    if (m_onClock) {
        // The clock runs on at the new rate from where it is.
        m_clockFrom = clockPosition();
        m_clockStart = Clock::now();
    }
    m_rate = rate;
    if (m_source) {
        alSourcef(m_source, AL_PITCH, rate);
        alOk(21);
    }
}

void AudioPlayer::play(bool resume) {
    if (!m_engine) {
        return;
    }
    // Without an output the engine has no sources, and the sound plays silently on the clock and
    // ends as an audible one would: a game waiting for its end goes on.
    const bool output = m_engine->openOutput();
    // While the engine is paused, the player only joins the playing set with m_pausedByEngine set,
    // and nothing starts here.
    m_pausedByEngine = m_engine->paused();
    m_stopped = false;
    if (m_engine->paused()) {
        m_engine->addPlaying(this);
        return;
    }
    if (!m_cache) {
        // stop clears m_cache, so a replay looks the cache up again by path; with no cache yet,
        // play does nothing.
        m_cache = m_engine->findCache(m_path);
        if (!m_cache) {
            return;
        }
    }
    if (m_cache->state() == AudioCache::StateFailed) {
        return;
    }
    // With no source free the sound still plays, silently (startPlayback).
    if (!m_source) {
        // takeSource gives 0 when the pool is empty; startPlayback then plays the sound silently.
        m_source = m_engine->takeSource();
    }
    // Each new play may try for a source again, even if an earlier play's source refused.
    m_sourceRetry = true;
    // Without an output there is no AL context to query, so no error is read.
    const ALenum error = output ? alGetError() : AL_NO_ERROR;
    if (error != AL_NO_ERROR) {
        logMessage(LogError, "Audio:play. Error code : %x.", error);
    }
    if (resume) {
        // A resumed play continues from m_position and is not added to the playing set again.
        m_seekPending = true;
    } else {
        m_engine->addPlaying(this);
    }
    if (m_cache->state() == AudioCache::StateReady) {
        startPlayback();
    } else {
        // The cache calls back later, and startPlayback runs then.
        m_cache->addPlayWaiter(this);
    }
}

bool AudioPlayer::fillBuffer(int index, const void* data, int64_t bytes, int site) {
    alBufferData(m_buffers[index], m_cache->format(), data, static_cast<ALsizei>(bytes), m_cache->sampleRate());
    if (alOk(site)) {
        return true;
    }
    // A buffer that refused its data is made again once.
    alDeleteBuffers(1, &m_buffers[index]);
    alGenBuffers(1, &m_buffers[index]);
    alBufferData(m_buffers[index], m_cache->format(), data, static_cast<ALsizei>(bytes), m_cache->sampleRate());
    return alOk(site);
}

void AudioPlayer::queueAllBuffers() {
    alSourceQueueBuffers(m_source, 3, m_buffers.data());
    alOk(9);
}

bool AudioPlayer::reachedEnd(float position) const {
    // Example for a stream: at 44100 Hz, 50 µs left gives 2.2 frames, which counts as ended. A
    // sound that is not streamed must be within 1e-7 s of its duration.
    const double left = static_cast<double>(m_cache->duration()) - position;
    // A stream keeps the last three frames to itself (runStream).
    return m_cache->streamed() ? m_cache->sampleRate() * left <= 3 : left <= 1e-7;
}

void AudioPlayer::startClock(float position) {
    m_onClock = true;
    m_playing = true;
    // The position is clamped to [0, duration]; without a cache it becomes 0.
    m_clockFrom = std::clamp(position, 0.0f, m_cache ? m_cache->duration() : 0.0f);
    m_clockStart = Clock::now();
}

float AudioPlayer::clockPosition() const {
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_clockStart).count();
    const double position = m_clockFrom + static_cast<double>(m_rate) * elapsed;
    // The position is capped at the duration, so checkEnded sees exactly the duration. Example:
    // from 1.5 s at rate 0.5, 4 s later it reads 3.5 s, and 3 s if the duration is 3 s.
    return static_cast<float>(std::min<double>(position, m_cache ? m_cache->duration() : 0.0f));
}

void AudioPlayer::endStreamThread() {
    m_stopped = true;
    {
        // Notifying under m_lock pairs with the thread's check of m_stopped under the same lock,
        // so the wake-up cannot slip in between its check and its wait.
        std::lock_guard<std::mutex> hold(m_lock);
        m_wake.notify_all();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void AudioPlayer::haltSource() {
    endStreamThread();
    // endStreamThread marks the player stopped, but a halted player still counts as playing, so
    // the flag is put back.
    m_stopped = false;
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    // Errors from stopping and detaching are discarded.
    alGetError();
    if (m_engine) {
        m_engine->returnSource(m_source);
    }
    m_source = 0;
    m_streaming = false;
    m_playing = false;
}

bool AudioPlayer::startPlayback() {
    if (!m_cache || m_cache->state() != AudioCache::StateReady) {
        logMessage(LogError, "alBuffer isn't ready for playing!");
        return false;
    }
    // A play that is not a resume or seek always starts at 0.
    const float from = m_seekPending ? static_cast<float>(m_position) : 0.0f;
    if (m_seekPending && !m_loop && reachedEnd(from)) {
        // Nothing left to play: it ends at the next update rather than never.
        if (m_source) {
            haltSource();
        }
        m_seekPending = false;
        startClock(m_cache->duration());
        return true;
    }
    // Once a source has refused this play, no new one is taken.
    if (!m_source && m_engine && m_sourceRetry) {
        m_source = m_engine->takeSource();
    }
    if (m_source && playOnSource()) {
        return true;
    }
    // No source is free (or the one there refused the sound): the sound goes on in silence.
    if (m_source) {
        m_sourceRetry = false;
        haltSource();
    }
    m_seekPending = false;
    // The silent clock starts from the same position the source would have used.
    startClock(from);
    return true;
}

void AudioPlayer::takeFreeSource() {
    // Only a silent player whose play still allows retries moves, and never while the engine is
    // paused.
    if (!m_onClock || !m_sourceRetry || !m_engine || m_engine->paused()) {
        return;
    }
    const float position = clockPosition();
    // At or past the duration, checkEnded ends it instead.
    if (position >= m_cache->duration()) {
        return;  // it ends at this update
    }
    const ALuint source = m_engine->takeSource();
    if (!source) {
        return;
    }
    m_source = source;
    m_onClock = false;
    m_playing = false;
    m_position = position;
    // Setting these makes playOnSource seek to the clock's position.
    m_seekPending = true;
    if (!playOnSource()) {
        m_sourceRetry = false;
        haltSource();
        m_seekPending = false;
        // On a refusal the player goes back to the clock at the same position and stays silent for
        // the rest of this play.
        startClock(position);
    }
}

float AudioPlayer::secondsLeft() const {
    if (!m_onClock || !m_cache || !(m_rate > 0)) {
        return 0;
    }
    // Example: with a duration of 10 s, the clock at 4 s and rate 2, 3 s are left; a rate of zero,
    // a negative rate or NaN gives 0.
    return (m_cache->duration() - clockPosition()) / m_rate;
}

bool AudioPlayer::playOnSource() {
    // Detaching any old buffer first lets the source take a new buffer or queue; a streamed sound
    // never sets AL_LOOPING, because its thread loops by rewinding the reader.
    alSourcei(m_source, AL_BUFFER, 0);
    alOk(1);
    alSourcef(m_source, AL_PITCH, m_rate);
    alOk(2);
    alSourcef(m_source, AL_GAIN, m_volume);
    alOk(3);
    alSourcei(m_source, AL_LOOPING, AL_FALSE);
    alOk(4);
    int64_t startFrame = 0;
    if (m_cache->streamed()) {
        if (!m_buffersMade) {
            // The three buffers are made once per player and kept until release.
            alGenBuffers(3, m_buffers.data());
            m_buffersMade = true;
        }
        // A fresh start fills from the cache's three pre-read chunks; a seek leaves the filling to
        // the thread (startFrame 0).
        if (!m_seekPending) {
            const ALenum error = alGetError();
            if (error != AL_NO_ERROR) {
                logMessage(LogError, "Audio:alGenBuffers error code:%x", error);
                return false;
            }
            for (int i = 0; i < 3; ++i) {
                const auto& block = m_cache->preread(i);
                if (!fillBuffer(i, block.data(), static_cast<int64_t>(block.size()), 5)) {
                    return false;
                }
            }
            // The stream goes on right after the three pre-read chunks.
            startFrame = 3 * static_cast<int64_t>(m_cache->framesPerChunk());
        }
        m_streaming = true;
    } else if (m_loop) {
        alSourcei(m_source, AL_LOOPING, AL_TRUE);
        alOk(6);
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Assigning to a joinable std::thread terminates the program, so an old thread is always
        // joined first.
        if (m_thread.joinable()) {
            // A stream that ran out on its own is collected before a new one starts.
            m_thread.join();
        }
        if (m_streaming && startFrame != 0) {
            queueAllBuffers();
            m_threadDone = false;
            m_thread = std::thread([this, startFrame] { runStream(startFrame); });
            alSourcePlay(m_source);
        } else if (m_streaming) {
            ALint state = 0;
            alGetSourcei(m_source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                alSourceRewind(m_source);
                alOk(10);
            }
            m_threadDone = false;
            m_thread = std::thread([this] { runStream(0); });
        } else {
            alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_cache->buffer()));
            alOk(7);
            if (m_seekPending) {
                m_seekPending = false;
                const float position = m_position;
                // A seek at or past the end fails a play that does not loop, and startPlayback
                // then falls back to the clock; a looping play starts from 0.
                if (position - m_cache->duration() >= -1e-7f) {
                    logMessage(LogError, "Audio:time >= duration, time:%.2f", position);
                    if (!m_loop) {
                        return false;
                    }
                } else {
                    alSourcef(m_source, AL_SEC_OFFSET, position);
                    const ALenum error = alGetError();
                    if (error != AL_NO_ERROR) {
                        logMessage(LogError, "Audio:Set AL_SEC_OFFSET error code:%x", error);
                        return false;
                    }
                }
            }
            alSourcePlay(m_source);
        }
    }
    // This catches any error left by the start, including the alSourcePlay calls above.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logMessage(LogError, "Audio:alSourcePlay error code:%x", error);
        return false;
    }
    m_playing = true;
    return true;
}

void AudioPlayer::stop() {
    // stop runs once per play: m_stopped stays set until the next play. The source is kept
    // (releaseSource returns it), but the cache is dropped.
    if (m_stopped) {
        return;
    }
    endStreamThread();
    if (m_source) {
        alSourceStop(m_source);
        alOk(11);
        alSourcei(m_source, AL_BUFFER, 0);
        alOk(12);
    }
    if (m_cache) {
        m_cache->removeWaiter(this);
    }
    m_cache = nullptr;
    m_playing = false;
    m_onClock = false;
    m_streaming = false;
}

void AudioPlayer::releaseSource() {
    if (!m_source) {
        return;
    }
    // Looping is turned off first, so the source cannot keep cycling its buffer.
    alSourcei(m_source, AL_LOOPING, AL_FALSE);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logMessage(LogError, "Audio:audio id = %p, error = %x", static_cast<void*>(this), error);
    }
    stop();
    if (m_engine) {
        m_engine->returnSource(m_source);
    }
    m_source = 0;
}

void AudioPlayer::release() {
    releaseSource();
    // The second stop covers a player without a source, which still has to leave the cache's
    // waiters.
    stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // The buffers are deleted only after the thread that fills them has been joined.
    if (m_buffersMade) {
        alDeleteBuffers(3, m_buffers.data());
        alGetError();
        m_buffersMade = false;
    }
}

void AudioPlayer::pause(bool keepInPlaying) {
    // A pause by the engine keeps the player in the playing set; a pause by the script removes it.
    m_pausedByEngine = keepInPlaying;
    if (m_onClock) {
        m_position = clockPosition();
        m_onClock = false;
        m_playing = false;
    } else if (m_source) {
        // While the cache is still decoding, an audible player is left as it is.
        if (!m_cache || !m_cache->decodeDone()) {
            return;
        }
        m_position = currentTime();
        // The source goes back to the pool; the resume takes a new one and seeks to m_position.
        releaseSource();
    }
    if (!keepInPlaying && m_engine) {
        m_engine->removePlaying(this);
    }
}

float AudioPlayer::currentTime() {
    if (m_onClock) {
        return clockPosition();
    }
    // A streamed player reports m_position, which its thread advances in 0.1 s steps.
    if (!m_playing || m_streaming || !m_source) {
        return m_position;
    }
    float seconds = m_position;
    // If the query fails, `seconds` keeps m_position.
    alGetSourcef(m_source, AL_SEC_OFFSET, &seconds);
    alOk(13);
    return seconds;
}

bool AudioPlayer::checkEnded() {
    // checkEnded returns true once per end and resets the position to 0 for the next play.
    if (m_onClock) {
        if (clockPosition() < m_cache->duration()) {
            return false;
        }
        m_onClock = false;
        m_playing = false;
        m_position = 0;
        return true;
    }
    if (!m_source) {
        // Waiting for its decode or for the host's resume.
        return false;
    }
    if (!m_playing) {
        return false;
    }
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A stream has ended only when its thread has finished too: a source that merely ran dry
    // under load is started again by the thread.
    if (state != AL_STOPPED || (m_streaming && !m_threadDone)) {
        return false;
    }
    m_playing = false;
    m_position = 0;
    return true;
}

bool AudioPlayer::setTime(float seconds) {
    // Negative and NaN times become 0.
    if (!(seconds >= 0)) {
        seconds = 0;
    }
    if (!m_playing) {
        m_position = seconds;
        // A seek is pending only for a nonzero time, since a fresh play starts at 0 anyway; false
        // means nothing was applied live.
        m_seekPending = seconds > 1e-7f;
        return false;
    }
    if (m_onClock) {
        startClock(seconds);
        m_position = seconds;
        return true;
    }
    if (std::fabs(seconds - m_position) > 1e-7f) {
        m_position = seconds;
        // A streaming thread picks the seek up when it next refills a buffer.
        m_seekPending = true;
    }
    if (m_streaming || !m_source) {
        return true;
    }
    if (!m_cache) {
        return false;
    }
    if (reachedEnd(seconds) && !m_loop) {
        // The source cannot be put at its end: the sound ends at the next update instead.
        haltSource();
        m_seekPending = false;
        startClock(m_cache->duration());
        return true;
    }
    alSourcef(m_source, AL_SEC_OFFSET, seconds);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logMessage(LogError, "Audio:AP Set AL_SEC_OFFSET error code:%x", error);
        return false;
    }
    return true;
}

}  // namespace tavix
