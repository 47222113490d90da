/*
 * Owns the OpenAL output, a fixed pool of sources, the sound caches keyed by path and the set of
 * live players. The output is opened lazily by openOutput, at the first sound that plays. update
 * runs once per frame: it follows the media volume, hands free sources to silent sounds, finds
 * ended players and time updates, runs calls queued through post, and only then sends events to
 * the owners of players that are still live. pause, resume and onInterruption suspend and restore
 * the output, the audio session and the players. In run mode 1 the owners pause themselves for the
 * host instead.
 */
#include "runtime/services/media/AudioEngine.h"

#include <algorithm>
#include <utility>

#include "oskit/media/AudioSession.h"
#include "oskit/media/MediaVolume.h"
#include "oskit/media/OpenAlOutput.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEvents.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/TavixAudioEngineSessionHandler.h"

namespace tavix {

using oskit::media::AudioSession;

std::unique_ptr<AudioEngine> AudioEngine::create(NativeContext* context) {
    return std::make_unique<AudioEngine>(context);
}

AudioEngine::AudioEngine(NativeContext* context) : m_context(context) {
    m_players.max_load_factor(1.0f);
    m_playingPlayers.max_load_factor(1.0f);
    m_caches.max_load_factor(1.0f);
    activateAudioSession();
    // The output is opened by the first sound that plays (openOutput): a game that has not made a
    // sound yet, or never does, holds no device, mixer thread or voices (megabytes of them).
    m_sessionHandler = std::make_unique<TavixAudioEngineSessionHandler>(this);
}

void AudioEngine::activateAudioSession() {
    std::string error;
    if (!AudioSession::shared().setCategory(AudioSession::Category::Ambient, &error)) {
        logMessage(LogError, "Audio:setCategory %s", error.c_str());
    }
    if (!AudioSession::shared().setActive(true, false, &error)) {
        logMessage(LogError, "Audio:setActive %s", error.c_str());
    }
}

bool AudioEngine::openOutput() {
    // After one failed open no new open is attempted. The result tells whether an output exists.
    if (m_output || m_outputFailed) {
        return m_output != nullptr;
    }
    auto output = std::make_unique<oskit::media::OpenAlOutput>();
    if (!output->device()) {
        m_outputFailed = true;
        logMessage(LogError, "Audio: no output could be opened; sounds play silently");
        return false;
    }
    m_output = std::move(output);
    // The context must be current before sources and buffers are generated.
    alcMakeContextCurrent(m_output->context());
    alGetError();
    m_sourceCount = kMaxSources;
    for (int i = 0; i < kMaxSources; ++i) {
        alGenSources(1, &m_sources[i].name);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            // The pool stops at the first failure, and only the sources made before it are used.
            m_sourceCount = i;
            logMessage(LogError, "Audio:alGenSources FAILED! error = %x.", error);
            break;
        }
        // A source named 0 is kept aside (deleted in the destructor) and its slot is filled again,
        // because takeSource returns 0 to mean none.
        if (m_sources[i].name == 0) {
            m_zeroSourceSeen = true;
            --i;
            continue;
        }
        m_sources[i].inUse = false;
    }
    ALuint probe = 0;
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);
    // The first sound already plays at the device's media volume.
    m_appliedVolume = oskit::media::mediaVolume();
    alListenerf(AL_GAIN, m_appliedVolume);
    alGetError();
    // An output opened during a pause stays suspended until resume.
    if (m_paused) {
        // Opened while the game is paused: silent until it resumes, as a paused output is.
        m_output->suspend();
        alcMakeContextCurrent(nullptr);
    }
    return true;
}

AudioEngine::~AudioEngine() {
    if (m_output) {
        // A paused engine has no current context; the players' sources need one to stop.
        alcMakeContextCurrent(m_output->context());
        m_output->process();
    }
    // Players may outlive the engine. They are released and detached so they no longer reach it.
    for (AudioPlayer* player : m_players) {
        player->release();
        player->detachEngine();
    }
    if (m_output) {
        if (m_zeroSourceSeen) {
            ALuint zero = 0;
            alDeleteSources(1, &zero);
        }
        for (int i = 0; i < m_sourceCount; ++i) {
            alDeleteSources(1, &m_sources[i].name);
        }
        // Caches are destroyed while the context is still current, so their buffers can be
        // deleted.
        m_caches.clear();
        alGetError();
        alcMakeContextCurrent(nullptr);
    }
    // Clears the caches in the case where no output was ever opened.
    m_caches.clear();
    m_players.clear();
    m_playingPlayers.clear();
    m_output.reset();
    {
        std::lock_guard<std::mutex> hold(m_callMutex);
        m_callQueue.clear();
    }
    if (m_sessionHandler) {
        m_sessionHandler->destroy();
    }
}

bool AudioEngine::hasDevice() const {
    return m_output != nullptr;
}

int AudioEngine::runMode() const {
    return m_context ? m_context->runMode() : 0;
}

std::unique_ptr<AudioPlayer> AudioEngine::createPlayer(AudioPlayerOwner* owner) {
    auto player = std::make_unique<AudioPlayer>(this, owner);
    m_players.insert(player.get());
    return player;
}

void AudioEngine::forgetPlayer(AudioPlayer* player) {
    m_players.erase(player);
    m_playingPlayers.erase(player);
    // A player destroyed while waiting for a decode leaves no dangling waiter behind.
    for (auto& entry : m_caches) {
        entry.second->removeWaiter(player);
    }
}

AudioCache* AudioEngine::preload(const std::string& path, AudioPlayer* player) {
    if (!player) {
        return nullptr;
    }
    auto found = m_caches.find(path);
    if (found == m_caches.end()) {
        // A path that starts with NUL (from refusedPath) makes a refused cache named by the rest.
        // An absolute name is kept as it is, and any other name is taken relative to
        // getResourcePath(), so "sfx/a.wav" becomes resource path + "/sfx/a.wav". The key stays
        // the path as given.
        const bool refused = !path.empty() && path[0] == '\0';
        const std::string name = refused ? path.substr(1) : path;
        std::string fullPath = refused && name.empty()           ? name
                               : !name.empty() && name[0] == '/' ? name
                                                                 : getResourcePath() + "/" + name;
        auto cache = std::make_unique<AudioCache>(this, std::move(fullPath), refused);
        AudioCache* raw = cache.get();
        found = m_caches.emplace(path, std::move(cache)).first;
        // The decode runs at the next update, not inside this call.
        post([raw] { raw->decode(); });
    }
    // Every preload adds a load waiter, even when the cache already exists.
    found->second->addLoadWaiter(player);
    return found->second.get();
}

std::string AudioEngine::refusedPath(const std::string& name) {
    // The leading NUL marks the path refused for preload. For example, "a\0b" becomes NUL +
    // "a\\0b".
    std::string path(1, '\0');
    // A NUL of the name would cut the logged line short.
    for (const char ch : name) {
        path += ch == '\0' ? std::string("\\0") : std::string(1, ch);
    }
    return path;
}

AudioCache* AudioEngine::findCache(const std::string& path) const {
    auto found = m_caches.find(path);
    return found == m_caches.end() ? nullptr : found->second.get();
}

void AudioEngine::post(std::function<void()> call) {
    std::lock_guard<std::mutex> hold(m_callMutex);
    m_callQueue.push_back(std::move(call));
}

ALuint AudioEngine::takeSource() {
    for (int i = 0; i < m_sourceCount; ++i) {
        if (!m_sources[i].inUse) {
            if (m_sources[i].name == 0) {
                return 0;
            }
            m_sources[i].inUse = true;
            return m_sources[i].name;
        }
    }
    // 0 means that every source is in use.
    return 0;
}

void AudioEngine::returnSource(ALuint source) {
    for (int i = 0; i < m_sourceCount; ++i) {
        if (m_sources[i].name == source) {
            m_sources[i].inUse = false;
            return;
        }
    }
}

int AudioEngine::sourcesInUse() const {
    return static_cast<int>(std::count_if(m_sources.begin(), m_sources.begin() + m_sourceCount,
                                          [](const SourceSlot& slot) { return slot.inUse; }));
}

size_t AudioEngine::memoryUsage() const {
    return sizeof(AudioEngine) + m_players.size() * sizeof(AudioPlayer);
}

void AudioEngine::update(double) {
    if (m_output) {
        // The device's media volume scales every sound of the game.
        const float volume = oskit::media::mediaVolume();
        // While paused the volume is not applied; the first update after resume applies it.
        if (volume != m_appliedVolume && !m_paused) {
            alListenerf(AL_GAIN, volume);
            alGetError();
            m_appliedVolume = volume;
        }
    }
    // Sources freed at this update stay free until the next: a sound started in between (an
    // end's listener starting the next sound or the loop again, or the game's next frame) gets
    // one first, so every new sound is heard from its start, and a silent sound loses at most one
    // more frame of its tail.
    giveFreeSourcesToSilentSounds();
    // Events are sent only after the loop and the queued calls, because a handler may change
    // m_playingPlayers or destroy players.
    std::vector<std::pair<AudioPlayer*, int>> events;
    for (auto it = m_playingPlayers.begin(); it != m_playingPlayers.end();) {
        AudioPlayer* player = *it;
        // An ended player leaves the playing set and gives back its source in the same pass.
        if (!player->pausedByEngine() && player->checkEnded()) {
            events.emplace_back(player, AudioEventEnd);
            it = m_playingPlayers.erase(it);
            player->releaseSource();
            continue;
        }
        if (player->takeTimeUpdate()) {
            events.emplace_back(player, AudioEventTimeUpdate);
        }
        ++it;
    }
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> hold(m_callMutex);
        // The queue is swapped out under the lock, so calls run unlocked and anything they post
        // waits for the next update.
        calls.swap(m_callQueue);
    }
    for (auto& call : calls) {
        call();
    }
    for (const auto& [player, code] : events) {
        if (isLivePlayer(player) && player->owner()) {
            player->owner()->audioEvent(player, code);
        }
    }
}

void AudioEngine::giveFreeSourcesToSilentSounds() {
    if (sourcesInUse() == m_sourceCount) {
        return;
    }
    std::vector<std::pair<float, AudioPlayer*>> silent;
    for (AudioPlayer* player : m_playingPlayers) {
        if (player->silent() && !player->pausedByEngine()) {
            silent.emplace_back(player->secondsLeft(), player);
        }
    }
    // The sounds with the most left to hear go first: a tail about to end gains little.
    std::sort(silent.begin(), silent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [left, player] : silent) {
        if (sourcesInUse() == m_sourceCount) {
            break;
        }
        player->takeFreeSource();
    }
}

void AudioEngine::pause() {
    if (m_paused) {
        return;
    }
    m_paused = true;
    // The set is copied, because pausing a player may change it.
    std::vector<AudioPlayer*> playing(m_playingPlayers.begin(), m_playingPlayers.end());
    // In run mode 1 only the owners are told, and m_audiosPausedForHost records whether any were.
    // Otherwise players are paused with true and resumed by resume.
    if (runMode() == 1) {
        bool any = false;
        for (AudioPlayer* player : playing) {
            if (isLivePlayer(player) && player->owner()) {
                player->owner()->pauseForHost();
                any = true;
            }
        }
        m_audiosPausedForHost = any;
    } else {
        for (AudioPlayer* player : playing) {
            if (isLivePlayer(player)) {
                player->pause(true);
            }
        }
    }
    if (m_output) {
        m_output->suspend();
        alcMakeContextCurrent(nullptr);
    }
    std::string error;
    if (!AudioSession::shared().setActive(false, true, &error)) {
        logMessage(LogError, "Audio:setActive %s", error.c_str());
    }
}

void AudioEngine::resume() {
    if (!m_paused) {
        return;
    }
    m_paused = false;
    // After a failed output open, the audio session is not activated again.
    if (!m_outputFailed) {
        activateAudioSession();
    }
    if (m_output) {
        alcMakeContextCurrent(m_output->context());
        m_output->process();
    }
    // In run mode 1 players are not resumed here; their owners were the ones that paused.
    if (runMode() == 1) {
        m_audiosPausedForHost = false;
        return;
    }
    std::vector<AudioPlayer*> playing(m_playingPlayers.begin(), m_playingPlayers.end());
    for (AudioPlayer* player : playing) {
        if (isLivePlayer(player) && player->pausedByEngine()) {
            player->play(true);
        }
    }
}

void AudioEngine::onInterruption(bool began) {
    if (began) {
        // An interruption that starts while already paused is ignored, so its end then does
        // nothing, because m_interrupted stays false.
        if (m_paused) {
            return;
        }
        m_interrupted = true;
        pause();
        if (m_audiosPausedForHost) {
            ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
        }
        return;
    }
    if (!m_interrupted) {
        return;
    }
    m_interrupted = false;
    // Saved before resume, which clears m_audiosPausedForHost in run mode 1.
    const bool pausedForHost = m_audiosPausedForHost;
    if (m_paused) {
        resume();
    }
    if (pausedForHost) {
        ExternalInterface::sendGlobalEvent("AudioInterruptionEnd", nullptr);
    }
    m_audiosPausedForHost = false;
}

}  // namespace tavix
