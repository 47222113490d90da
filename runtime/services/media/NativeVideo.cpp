/*
 * Passes the script video element's calls to the holder of its VideoView, which the constructor
 * creates and the element owns. It keeps one listener list for each event name. A name's position
 * in kEventNames is its Event value and its index into m_listeners, so the two must stay in the
 * same order.
 */
#include "runtime/services/media/NativeVideo.h"

#include <iterator>

#include "runtime/core/ObjectRef.h"
#include "runtime/services/media/VideoView.h"
#include "runtime/services/media/VideoViewHolder.h"

namespace tavix {

namespace {

constexpr const char* kEventNames[] = {"canplay", "ended", "error", "waiting"};

}  // namespace

NativeVideo::NativeVideo() : m_view(std::make_unique<VideoView>(this)) {}

NativeVideo::~NativeVideo() {
    // The listener lists are emptied while the view still exists; the view is released after them.
    for (ScriptListenerList& list : m_listeners) {
        list.clear();
    }
    m_view.reset();
}

// Names must match exactly; an unknown name gives -1, which both listener methods ignore.
int NativeVideo::eventOf(const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(kEventNames)); ++i) {
        if (name == kEventNames[i]) {
            return i;
        }
    }
    return -1;
}

void NativeVideo::load() {
    m_view->holder().load(m_src);
}

void NativeVideo::play() {
    // Until setLoaded has been called, play does nothing. The rectangle starts at 0,0 and takes
    // the script's width and height.
    if (m_loaded) {
        m_view->holder().playWithRect(0, 0, static_cast<float>(m_width), static_cast<float>(m_height));
    }
}

void NativeVideo::pause() {
    m_view->holder().pause();
}

void NativeVideo::addEventListener(const std::string& name, ScriptCallbackHolder* listener) {
    const int event = eventOf(name);
    if (event >= 0) {
        m_listeners[event].add(listener, nullptr);
    }
}

void NativeVideo::removeEventListener(const std::string& name, ScriptCallbackHolder* listener) {
    const int event = eventOf(name);
    if (event >= 0) {
        m_listeners[event].remove(listener, nullptr);
    }
}

void NativeVideo::dispatch(Event event) {
    // A listener may drop the last script reference to the element.
    ObjectRef<NativeVideo> keep(this);
    // Listeners get no arguments.
    m_listeners[event].dispatch(0, nullptr);
}

float NativeVideo::volume() const {
    return m_view->holder().getVolume();
}

void NativeVideo::setVolume(float volume) {
    m_view->holder().setVolume(volume);
}

float NativeVideo::currentTime() const {
    return m_view->holder().getCurrentTime();
}

void NativeVideo::setCurrentTime(float seconds) {
    m_view->holder().setCurrentTime(seconds);
}

float NativeVideo::duration() const {
    return m_view->holder().getDuration();
}

}  // namespace tavix
