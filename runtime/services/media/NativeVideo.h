#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptListenerList.h"

namespace tavix {

class ScriptCallbackHolder;
class VideoView;

// The script's video element (class `NativeVideo` on `tavix_native`): plays a local video file
// full screen over the game with the platform player's own controls, and tells its listeners
// when the video can play, ended (or was closed), or failed. Main thread.
class NativeVideo : public CoreObject {
public:
    enum Event : int { Canplay = 0, Ended = 1, Error = 2, Waiting = 3 };

    NativeVideo();
    ~NativeVideo() override;

    void load();
    void play();
    void pause();
    // `name` is "canplay", "ended", "error" or "waiting"; other names change nothing.
    void addEventListener(const std::string& name, ScriptCallbackHolder* listener);
    void removeEventListener(const std::string& name, ScriptCallbackHolder* listener);
    // Calls the event's listeners, with no arguments and no `this`.
    void dispatch(Event event);

    const std::string& src() const { return m_src; }
    void setSrc(std::string src) { m_src = std::move(src); }
    bool loaded() const { return m_loaded; }
    void setLoaded() { m_loaded = true; }
    int32_t width() const { return m_width; }
    void setWidth(int32_t width) { m_width = width; }
    int32_t height() const { return m_height; }
    void setHeight(int32_t height) { m_height = height; }
    float volume() const;
    void setVolume(float volume);
    float currentTime() const;
    void setCurrentTime(float seconds);
    float duration() const;
    VideoView& view() const { return *m_view; }
    size_t listenerCount(Event event) const { return m_listeners[event].size(); }

    // The event of a listener name, or -1.
    static int eventOf(const std::string& name);
    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

private:
    std::array<ScriptListenerList, 4> m_listeners;
    std::unique_ptr<VideoView> m_view;
    std::string m_src;
    bool m_loaded = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

}  // namespace tavix
