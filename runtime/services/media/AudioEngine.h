#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <AL/al.h>

#include "runtime/services/media/DataUrlSounds.h"

namespace oskit::media {
class OpenAlOutput;
}

namespace tavix {

class AudioCache;
class AudioPlayer;
class AudioPlayerOwner;
class NativeContext;
class TavixAudioEngineSessionHandler;

// Plays the sound files of the script's audio elements through OpenAL. A file is decoded once
// per path into an AudioCache shared by every element that plays it; each element plays through
// its own AudioPlayer with a source from a pool of 24 (or silently on the clock while none is
// free), on an output opened when a sound first plays. Owned by the context's MediaSystem, driven
// once per frame by update, paused and resumed with the host and by audio interruptions. Main
// thread, apart from the streaming threads and post.
class AudioEngine {
public:
    static constexpr int kMaxSources = 24;

    static std::unique_ptr<AudioEngine> create(NativeContext* context);
    explicit AudioEngine(NativeContext* context);
    virtual ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // A player for `owner`, which owns it; the player leaves the engine when it is destroyed.
    virtual std::unique_ptr<AudioPlayer> createPlayer(AudioPlayerOwner* owner);
    virtual void pause();
    virtual void resume();
    virtual void update(double dt);
    virtual size_t memoryUsage() const;
    virtual void onInterruption(bool began);

    // The cache of `path`, made (and its decode queued) on first use; null without a player.
    AudioCache* preload(const std::string& path, AudioPlayer* player);
    // The path to preload for a sound the game may not play (outside its roots, or a data: URL
    // that gives no sound): its cache opens nothing and fails, logged as a missing file at `name`
    // is (nothing is logged for an empty name). No file's path holds a NUL, so it names no file.
    static std::string refusedPath(const std::string& name);
    AudioCache* findCache(const std::string& path) const;
    // The files of the sounds given as data: URLs.
    DataUrlSounds& dataUrlSounds() { return m_dataUrlSounds; }
    // Queues a call for the next update; any thread.
    void post(std::function<void()> call);

    // Opens the output (a device, or the silent stand-in) unless it is open; false when none can
    // be opened (then it is not tried again).
    bool openOutput();
    // Whether the output is open.
    bool hasDevice() const;
    bool paused() const { return m_paused; }
    bool interrupted() const { return m_interrupted; }
    bool audiosPausedForHost() const { return m_audiosPausedForHost; }
    int runMode() const;
    int sourceCount() const { return m_sourceCount; }
    int sourcesInUse() const;
    bool isLivePlayer(AudioPlayer* player) const { return m_players.count(player) != 0; }
    size_t playingCount() const { return m_playingPlayers.size(); }

    // --- for AudioPlayer and AudioCache
    ALuint takeSource();
    void returnSource(ALuint source);
    void addPlaying(AudioPlayer* player) { m_playingPlayers.insert(player); }
    void removePlaying(AudioPlayer* player) { m_playingPlayers.erase(player); }
    void forgetPlayer(AudioPlayer* player);

private:
    void activateAudioSession();
    // Sources freed since the last update that no new sound took go on to sounds playing silently
    // for want of one.
    void giveFreeSourcesToSilentSounds();

    bool m_paused = false;
    bool m_audiosPausedForHost = false;
    bool m_interrupted = false;
    NativeContext* m_context;
    std::unordered_set<AudioPlayer*> m_players;
    std::unordered_set<AudioPlayer*> m_playingPlayers;
    std::mutex m_callMutex;
    std::vector<std::function<void()>> m_callQueue;
    bool m_zeroSourceSeen = false;
    int m_sourceCount = 0;
    struct SourceSlot {
        ALuint name = 0;
        bool inUse = false;
    };
    std::array<SourceSlot, kMaxSources> m_sources{};
    std::unordered_map<std::string, std::unique_ptr<AudioCache>> m_caches;
    DataUrlSounds m_dataUrlSounds;
    std::unique_ptr<TavixAudioEngineSessionHandler> m_sessionHandler;
    std::unique_ptr<oskit::media::OpenAlOutput> m_output;
    bool m_outputFailed = false;
    float m_appliedVolume = -1;
};

}  // namespace tavix
