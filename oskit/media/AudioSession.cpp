/*
 * Keeps a process-wide audio session in memory. setCategory and setActive record what they are
 * asked for unless a failure message was injected; that message is handed out once and cleared.
 * Observers are kept in maps keyed by ids from one shared counter. They are called in ascending id
 * order on the calling thread, from a snapshot of the ids.
 */
#include "oskit/media/AudioSession.h"

#include <vector>

namespace oskit::media {

AudioSession& AudioSession::shared() {
    // A function-local static is created on the first call, so the process has one instance.
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(Category category, std::string* error) {
    // An injected failure applies to one call only, and the category stays unchanged.
    if (!m_categoryFailure.empty()) {
        if (error) {
            *error = std::move(m_categoryFailure);
        }
        // The string is cleared after the move, because a moved-from string's contents are
        // unspecified.
        m_categoryFailure.clear();
        return false;
    }
    m_category = category;
    return true;
}

bool AudioSession::setActive(bool active, bool notifyOthers, std::string* error) {
    if (!m_activationFailure.empty()) {
        if (error) {
            *error = std::move(m_activationFailure);
        }
        m_activationFailure.clear();
        return false;
    }
    // Counted only on a real change from active to inactive; deactivating an inactive session adds
    // nothing.
    if (!active && m_active && notifyOthers) {
        ++m_notifiedDeactivations;
    }
    m_active = active;
    return true;
}

AudioSession::ObserverId AudioSession::addInterruptionObserver(std::function<void(Interruption)> observer) {
    // Both observer kinds draw ids from one counter, so removeObserver can erase from both maps
    // without knowing the kind.
    const ObserverId id = m_nextId++;
    m_interruptionObservers.emplace(id, std::move(observer));
    return id;
}

AudioSession::ObserverId AudioSession::addBecameActiveObserver(std::function<void()> observer) {
    const ObserverId id = m_nextId++;
    m_activeObservers.emplace(id, std::move(observer));
    return id;
}

void AudioSession::removeObserver(ObserverId id) {
    m_interruptionObservers.erase(id);
    m_activeObservers.erase(id);
}

void AudioSession::setApplicationActive(bool active) {
    // Only a change from inactive to active notifies observers; repeated true calls stay silent.
    const bool became = active && !m_applicationActive;
    m_applicationActive = active;
    if (!became) {
        return;
    }
    // An observer may remove itself (or another) while being told.
    std::vector<ObserverId> ids;
    for (const auto& entry : m_activeObservers) {
        ids.push_back(entry.first);
    }
    for (ObserverId id : ids) {
        auto found = m_activeObservers.find(id);
        if (found != m_activeObservers.end()) {
            // The observer is copied before the call, so it stays valid if it erases itself from
            // the map during the call.
            auto observer = found->second;
            observer();
        }
    }
}

void AudioSession::interrupt(Interruption type) {
    // Observers added during this loop are not told of this interruption.
    std::vector<ObserverId> ids;
    for (const auto& entry : m_interruptionObservers) {
        ids.push_back(entry.first);
    }
    for (ObserverId id : ids) {
        auto found = m_interruptionObservers.find(id);
        if (found != m_interruptionObservers.end()) {
            auto observer = found->second;
            observer(type);
        }
    }
}

// Observers and m_nextId are kept, so ids stay unique across resets.
void AudioSession::reset() {
    m_category = Category::SoloAmbient;
    m_active = false;
    m_applicationActive = true;
    m_notifiedDeactivations = 0;
    m_categoryFailure.clear();
    m_activationFailure.clear();
}

}  // namespace oskit::media
