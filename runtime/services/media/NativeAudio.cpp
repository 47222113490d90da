/*
 * Drives the script audio element's state over an AudioPlayer of the current context's engine.
 * load replaces any player, resolves the path and preloads it. The engine answers through
 * audioEvent, which turns event codes into calls on the callback object. The element's own reports
 * from play, pause, stop and seeks take the same path through event(). play starts at once when
 * Loaded, or marks a pending play for the canplay report to finish. Any report can run script,
 * which may replace or destroy the player, so the code checks the player again after reports.
 */
#include "runtime/services/media/NativeAudio.h"

#include <cmath>
#include <iterator>

#include "runtime/core/NativeContext.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"

namespace tavix {

namespace {

// callbackName indexes this by event code, so the order of the names is the order of the codes.
constexpr const char* kCallbackNames[] = {"onCanplay", "onEnd",   "onError",   "onTimeUpdate", "onPlay",
                                          "onPause",   "onStop",  "onWaiting", "onSeeking",    "onSeeked"};

// Null when there is no current context, media system or engine.
AudioEngine* currentEngine() {
    NativeContext* context = NativeContext::current();
    MediaSystem* media = context ? context->mediaSystem() : nullptr;
    return media ? media->engine() : nullptr;
}

// In a local game a path inside a mounted package is played from a copy extracted to disk.
std::string playablePath(const std::string& path) {
    NativeContext* context = NativeContext::current();
    // Only run mode 2 with a network looks the path up; in every other case the path is played as
    // given.
    if (!context || context->runMode() != 2 || !context->network()) {
        return path;
    }
    auto* cache = dynamic_cast<ResourceRequestCache*>(&context->network()->cache());
    ResourceCache::Result result;
    // Only a resource found inside an archive is extracted; unknown paths and other results are
    // returned unchanged.
    if (!cache || !cache->resources().lookupUrl(path, &result) || result.code != ResourceCache::InArchive) {
        return path;
    }
    std::string extracted;
    // Extracts from the resource's local file when it has one, otherwise from the path. A failed
    // extraction gives "", which load treats as a missing file.
    return staticUnzipFile(result.localPath.empty() ? path : result.localPath, extracted) ? extracted
                                                                                           : std::string();
}

}  // namespace

NativeAudio::NativeAudio() = default;

NativeAudio::~NativeAudio() {
    destroy();
}

const char* NativeAudio::callbackName(int code) {
    // A code outside the table gives null, so audioEvent calls no callback for it.
    return code >= 0 && code < static_cast<int>(std::size(kCallbackNames)) ? kCallbackNames[code] : nullptr;
}

void NativeAudio::audioEvent(AudioPlayer* player, int code) {
    // Reports from a player that load has since replaced are dropped.
    if (player != m_player.get()) {
        return;
    }
    // A callback may drop the last reference to the element.
    ObjectRef<NativeAudio> keep(this);
    if (code == AudioEventTimeUpdate) {
        // Time updates reach the script only while at least one listener is registered and the
        // element plays.
        if (m_timeListeners < 1 || !m_playing) {
            return;
        }
    }
    if (code == AudioEventEnd) {
        // m_playing is cleared before the callback, so a loop restart through playInternal is not
        // stopped by its m_playing guard. The restart sends no play event.
        m_playing = false;
        CoreObject::callMethod(m_callbackObject.get(), VariantUndefined, kCallbackNames[code], 0, nullptr);
        if (m_loop) {
            playInternal();
        }
        return;
    }
    // Loaded before the listeners hear it: a play() in one of them starts the sound as any other
    // play() does, with its events.
    if (code == AudioEventCanplay) {
        m_loadState = Loaded;
    }
    if (const char* name = callbackName(code)) {
        CoreObject::callMethod(m_callbackObject.get(), VariantUndefined, name, 0, nullptr);
    }
    if (code == AudioEventCanplay) {
        if (player != m_player.get()) {
            return;  // a listener loaded another sound
        }
        // Autoplay goes through play(), which sends the play event. A pending play goes through
        // playInternal, which sends none.
        if (m_autoplay) {
            play();
        } else if (m_playPending) {
            playInternal();
        }
    }
}

void NativeAudio::destroyPlayer() {
    m_player.reset();
}

void NativeAudio::load(const std::string& path) {
    if (m_player) {
        // The pending play, load state and playing flag belong to the old player, so they are
        // reset with it.
        destroyPlayer();
        m_playPending = false;
        m_loadState = NotLoaded;
        m_playing = false;
    }
    AudioEngine* engine = currentEngine();
    if (!engine) {
        return;
    }
    m_player = engine->createPlayer(this);
    if (m_player) {
        // A rate set before load carries over to the new player.
        m_player->setRate(m_rate);
    }
    // A data: URL is a sound of its own, not a file under the resources: an undecodable one
    // fails to load (its reason logged already). A path outside the game's roots, or a package
    // entry that cannot be extracted, fails as a missing file.
    const bool dataUrl = DataUrlSounds::isDataUrl(path);
    // The confine check runs first, so playablePath only sees paths inside the game's roots.
    std::string local = dataUrl                         ? engine->dataUrlSounds().pathOf(path)
                        : GameFileAccess::confine(path) ? playablePath(path)
                                                        : std::string();
    if (local.empty()) {
        // Each failure still gets a path from refusedPath and goes on to preload. A data: URL
        // passes an empty string rather than its own text.
        local = AudioEngine::refusedPath(dataUrl ? std::string() : path);
    }
    m_player->setPath(local);
    m_player->setCache(engine->preload(local, m_player.get()));
    m_player->setStopped(false);
}

void NativeAudio::play() {
    if (m_playing) {
        return;
    }
    AudioEngine* engine = m_player ? m_player->engine() : nullptr;
    // In run mode 1, a play while the engine is paused is ignored, not queued.
    if (engine && engine->runMode() == 1 && engine->paused()) {
        return;
    }
    if (m_loadState == LoadFailed) {
        return;
    }
    if (m_loadState == Loaded && m_player) {
        // The play event runs script first, which may destroy the player, so the player is checked
        // again afterwards.
        event(AudioEventPlay);
        if (!m_player) {
            return;
        }
        m_playing = true;
        m_player->setTime(m_startTime);
        // A start offset is used once. The next play starts at 0 unless pause or a seek sets a new
        // offset.
        if (m_startTime > 0) {
            m_startTime = 0;
        }
        // m_volume stays -1 unless it was set while no player existed; in that case it is applied
        // now.
        if (m_volume >= 0) {
            m_player->setVolume(m_volume);
        }
        m_player->play(false);
        return;
    }
    // Not loaded yet: the play becomes pending, and the canplay branch of audioEvent starts it.
    event(AudioEventWaiting);
    m_playPending = true;
}

void NativeAudio::playInternal() {
    if (m_playing || !m_player) {
        return;
    }
    m_playing = true;
    m_player->setTime(m_startTime);
    m_player->play(false);
}

void NativeAudio::pause() {
    if (!m_playing) {
        return;
    }
    m_playing = false;
    m_playPending = false;
    if (m_player) {
        // The player's position becomes the start of the next play.
        m_startTime = m_player->currentTime();
        m_player->pause(false);
    } else {
        m_startTime = 0;
    }
    event(AudioEventPause);
}

void NativeAudio::stop() {
    if (!m_playing) {
        return;
    }
    m_playing = false;
    m_playPending = false;
    // Also a sound that has just run out: it hands back its source and leaves the playing list.
    if (m_player) {
        m_player->pause(false);
    }
    event(AudioEventStop);
    // m_playing is already false, so this seek reports only seeking and seeked. The canplay report
    // that follows marks the element Loaded, and with autoplay set it starts playing again.
    setCurrentTime(0);
    m_startTime = 0;
    event(AudioEventCanplay);
}

void NativeAudio::setCurrentTime(float seconds) {
    if (!m_player) {
        // Without a player, the time is kept as the start of the next play.
        m_startTime = seconds;
        return;
    }
    event(AudioEventSeeking);
    if (m_playing) {
        event(AudioEventWaiting);
    }
    // When the player refuses the time, that time becomes the start of the next play instead.
    if (m_player && !m_player->setTime(seconds)) {
        m_startTime = seconds;
    }
    event(AudioEventSeeked);
    // canplay is reported only while playing; with autoplay set, the play() this triggers returns
    // at once because m_playing is true.
    if (m_playing && m_loadState == Loaded) {
        event(AudioEventCanplay);
    }
}

void NativeAudio::setPlaybackRate(float rate) {
    // NaN, infinite and negative rates are ignored; 0 is accepted.
    if (!std::isfinite(rate) || rate < 0) {
        return;
    }
    m_rate = rate;
    if (m_player) {
        m_player->setRate(rate);
    }
}

void NativeAudio::setVolume(float volume) {
    // With a player, the volume goes straight to it; m_volume only keeps a volume set before any
    // player exists.
    if (m_player) {
        m_player->setVolume(volume);
    } else {
        m_volume = volume;
    }
}

float NativeAudio::currentTime() const {
    return m_player ? m_player->currentTime() : 0.0f;
}

float NativeAudio::volume() const {
    return m_player ? m_player->volume() : 1.0f;
}

float NativeAudio::duration() const {
    // 0 until the player has a cache.
    return m_player && m_player->cache() ? m_player->cache()->duration() : 0.0f;
}

void NativeAudio::onLoadError() {
    m_loadState = LoadFailed;
    event(AudioEventError);
}

void NativeAudio::setCallbackObject(CoreObject* object) {
    m_callbackObject = object;
}

void NativeAudio::destroy() {
    // The callback object is dropped before the player is destroyed.
    m_callbackObject = nullptr;
    destroyPlayer();
}

}  // namespace tavix
