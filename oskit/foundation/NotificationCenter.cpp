/*
 * Keeps a mutex-guarded list of observers, each with an id, a name filter, a sender filter and a
 * shared handler. post copies the matching handlers under the lock and calls them after releasing
 * it, checking each id again just before its call. Observation holds a centre and an id, and
 * removes that observer when it is reset, assigned over or destroyed.
 */
#include "oskit/foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace oskit {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: singletons that observe it remove their observations in destructors that
    // may run after it, during exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(std::string name, const void* object,
                                                               Handler handler) {
    std::lock_guard lock(m_mutex);
    // Ids start at 1, so the 0 held by an empty or moved-from Observation never names an observer.
    const ObserverId id = m_nextId++;
    m_observers.push_back(Observer{id, std::move(name), object, std::make_shared<Handler>(std::move(handler))});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(m_mutex);
    // An unknown or already removed id leaves the list unchanged.
    std::erase_if(m_observers, [id](const Observer& observer) { return observer.id == id; });
}

void NotificationCenter::post(const std::string& name, const void* object, Value userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::pair<ObserverId, std::shared_ptr<Handler>>> matching;
    {
        // Handlers run without the lock held, so one may add or remove observers, or post again,
        // without deadlocking.
        std::lock_guard lock(m_mutex);
        for (const Observer& observer : m_observers) {
            if ((observer.name.empty() || observer.name == notification.name) &&
                (!observer.object || observer.object == notification.object)) {
                // The shared pointer keeps the handler alive even if its observer is removed while
                // delivery is under way.
                matching.emplace_back(observer.id, observer.handler);
            }
        }
    }
    for (const auto& [id, handler] : matching) {
        bool stillObserving = false;
        {
            std::lock_guard lock(m_mutex);
            stillObserving = std::any_of(m_observers.begin(), m_observers.end(),
                                         [id = id](const Observer& observer) { return observer.id == id; });
        }
        if (stillObserving && *handler) {
            (*handler)(notification);
        }
    }
}

NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : m_center(std::exchange(other.m_center, nullptr)), m_id(std::exchange(other.m_id, 0)) {}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        // The observer this one held is removed before it takes over the other's.
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void NotificationCenter::Observation::reset() {
    if (m_center) {
        m_center->removeObserver(m_id);
        m_center = nullptr;
    }
}

}  // namespace oskit
