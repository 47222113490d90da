#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"
#include "runtime/services/media/AudioEvents.h"

namespace tavix {

class AudioPlayer;

// The script's audio element (class `NativeAudio` on `tavix_native`): loads a local sound file
// into a player of the context's audio engine, plays, pauses, stops and seeks it, and answers
// through the methods of a callback object ("onCanplay" ... "onSeeked"). Keeps the element's own
// state: loaded or not, playing or not, where the next play starts, looping, autoplay, volume.
// Main thread.
class NativeAudio : public CoreObject, public AudioPlayerOwner {
public:
    enum LoadState : int32_t { NotLoaded = 0, Loaded = 2, LoadFailed = 3 };

    NativeAudio();
    ~NativeAudio() override;

    void load(const std::string& path);
    void play();
    void pause();
    void stop();
    void destroy();
    void onLoadError();
    void setCurrentTime(float seconds);
    void setVolume(float volume);
    // Speed (and with it pitch: the pitch is not kept); the element's script refuses rates a
    // browser refuses.
    void setPlaybackRate(float rate);
    float playbackRate() const { return m_rate; }
    float currentTime() const;
    float volume() const;
    float duration() const;
    void setCallbackObject(CoreObject* object);
    void changeTimeListeners(bool add) { m_timeListeners += add ? 1 : -1; }

    // The engine's reports, and the elements's own.
    void audioEvent(AudioPlayer* player, int code) override;
    void pauseForHost() override { pause(); }

    AudioPlayer* player() const { return m_player.get(); }
    bool playing() const { return m_playing; }
    int32_t loadState() const { return m_loadState; }
    bool autoplay() const { return m_autoplay; }
    void setAutoplay(bool value) { m_autoplay = value; }
    bool loop() const { return m_loop; }
    void setLoop(bool value) { m_loop = value; }

    // The callback names by event code.
    static const char* callbackName(int code);
    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

private:
    void event(int code) { audioEvent(m_player.get(), code); }
    void playInternal();
    void destroyPlayer();

    ScriptRef<CoreObject> m_callbackObject;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_playPending = false;
    bool m_autoplay = false;
    bool m_loop = false;
    bool m_playing = false;
    int32_t m_loadState = NotLoaded;
    float m_startTime = 0;
    float m_volume = -1.0f;
    float m_rate = 1.0f;
    int32_t m_timeListeners = 0;
};

// Fills the engine's `NativeAudio` and `NativeVideo` slots. Called once before the first engine starts.
void installMediaClasses();

}  // namespace tavix
