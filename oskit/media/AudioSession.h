#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace oskit::media {

// The process's audio session: a category, an active flag, and the interruptions the system
// sends when something else takes the sound (a call, another program). Linux has no such
// arbiter, so interruptions and failures are injected (tests, or a host that learns of one);
// observers hear them on the thread that injects them, the main thread. Main thread only.
class AudioSession {
public:
    enum class Category { SoloAmbient, Ambient, Playback };
    enum class Interruption { Ended = 0, Began = 1 };
    using ObserverId = uint64_t;

    static AudioSession& shared();

    // False with a description in `error` when the category or activation was refused.
    bool setCategory(Category category, std::string* error);
    bool setActive(bool active, bool notifyOthers, std::string* error);
    Category category() const { return m_category; }
    bool active() const { return m_active; }
    // How many deactivations asked to notify other programs.
    int notifiedDeactivations() const { return m_notifiedDeactivations; }

    ObserverId addInterruptionObserver(std::function<void(Interruption)> observer);
    ObserverId addBecameActiveObserver(std::function<void()> observer);
    void removeObserver(ObserverId id);

    // The application's own state: a change to active tells the became-active observers.
    bool applicationActive() const { return m_applicationActive; }
    void setApplicationActive(bool active);

    // --- injection
    void interrupt(Interruption type);
    // The next setCategory / setActive call fails with `message`.
    void failNextCategory(std::string message) { m_categoryFailure = std::move(message); }
    void failNextActivation(std::string message) { m_activationFailure = std::move(message); }
    // Back to the initial state, observers kept (tests).
    void reset();

private:
    AudioSession() = default;

    Category m_category = Category::SoloAmbient;
    bool m_active = false;
    bool m_applicationActive = true;
    int m_notifiedDeactivations = 0;
    std::string m_categoryFailure;
    std::string m_activationFailure;
    ObserverId m_nextId = 1;
    std::map<ObserverId, std::function<void(Interruption)>> m_interruptionObservers;
    std::map<ObserverId, std::function<void()>> m_activeObservers;
};

}  // namespace oskit::media
