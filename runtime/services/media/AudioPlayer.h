#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <AL/al.h>

namespace tavix {

class AudioCache;
class AudioEngine;
class AudioPlayerOwner;

// One element's playback of a sound: a pooled OpenAL source playing the cache's buffer, or, for
// a streamed sound, three rotating 0.1 s buffers that a thread of the player's own refills from
// its own reader. When no source is free (or no output could be opened), or the sound starts at
// its end, it plays silently on the wall clock (at its rate) until the duration and ends as an
// audible one would, so a game waiting for the end hears it; a silent player takes a source that
// no new sound took (AudioEngine::update) and goes on audibly from where its clock is. Made by
// AudioEngine::createPlayer and owned by the element; destroying it stops it and takes it out of
// the engine. Main thread, except the streaming thread.
class AudioPlayer {
public:
    AudioPlayer(AudioEngine* engine, AudioPlayerOwner* owner);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void play(bool resume);
    bool startPlayback();
    void pause(bool keepInPlaying);
    void stop();
    void releaseSource();
    void release();
    // True when the position went to a live source or is left to the stream.
    bool setTime(float seconds);
    float currentTime();
    bool checkEnded();
    // A silent player goes on audibly on a source that is free, from where its clock is.
    void takeFreeSource();
    // How long a silent player plays on, at its rate (0 when its rate holds it still).
    float secondsLeft() const;

    const std::string& path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }
    AudioCache* cache() const { return m_cache; }
    void setCache(AudioCache* cache) { m_cache = cache; }
    float volume() const { return m_volume; }
    // Applied at once to a source that plays.
    void setVolume(float volume);
    // How fast the sound plays (1 as recorded). The source's pitch follows it: the mixer resamples,
    // so the pitch changes with the speed.
    void setRate(float rate);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }
    bool stopped() const { return m_stopped; }
    void setStopped(bool stopped) { m_stopped = stopped; }
    bool pausedByEngine() const { return m_pausedByEngine; }
    bool streaming() const { return m_streaming; }
    // Playing without a source, on the wall clock.
    bool silent() const { return m_onClock; }
    ALuint source() const { return m_source; }
    AudioPlayerOwner* owner() const { return m_owner; }
    AudioEngine* engine() const { return m_engine; }
    // The engine is going; the player lives on without it.
    void detachEngine() { m_engine = nullptr; }
    // Reads and clears the streaming thread's time-update flag.
    bool takeTimeUpdate() { return m_timeUpdatePending.exchange(false); }

private:
    using Clock = std::chrono::steady_clock;

    // Starts the source on the sound; false when the source refused it.
    bool playOnSource();
    // Marks the player stopped, wakes the stream's thread and waits for it to end.
    void endStreamThread();
    // Ends the stream's thread and hands the source back to the pool, keeping the cache and the
    // position.
    void haltSource();
    // Whether a play from `position` has nothing left to play.
    bool reachedEnd(float position) const;
    void startClock(float position);
    float clockPosition() const;
    bool fillBuffer(int index, const void* data, int64_t bytes, int site);
    void queueAllBuffers();
    void runStream(int64_t startFrame);
    // Checks the AL error after a call at `site`; true when there was none.
    static bool alOk(int site);

    AudioCache* m_cache = nullptr;
    float m_volume = 1.0f;
    float m_rate = 1.0f;
    bool m_loop = false;
    std::atomic<bool> m_stopped{true};
    bool m_playing = false;
    bool m_pausedByEngine = false;
    std::atomic<bool> m_timeUpdatePending{false};
    ALuint m_source = 0;
    std::atomic<float> m_position{0};
    bool m_streaming = false;
    std::array<ALuint, 3> m_buffers{};
    std::thread m_thread;
    std::condition_variable m_wake;
    std::mutex m_lock;
    std::atomic<bool> m_seekPending{false};
    std::atomic<bool> m_threadDone{false};
    std::string m_path;
    bool m_buffersMade = false;
    bool m_onClock = false;
    // Where the clock was started, and when.
    float m_clockFrom = 0;
    Clock::time_point m_clockStart{};
    // Cleared when a freed source refused the sound: this play stays silent then.
    bool m_sourceRetry = true;
    AudioPlayerOwner* m_owner;
    AudioEngine* m_engine;
};

}  // namespace tavix
