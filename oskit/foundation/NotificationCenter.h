#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"

namespace oskit {

struct Notification {
    std::string name;
    // The sender, compared by address only; null when there is none.
    const void* object = nullptr;
    Value userInfo;
};

// Delivers each posted notification at once, on the posting thread, to the observers of its name
// (and of its sender, when an observer named one), in the order they were added. An observer added
// while a notification is delivered does not hear it; one removed meanwhile is not called again.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name hears every notification; a null object hears every sender.
    ObserverId addObserver(std::string name, const void* object, Handler handler);
    void removeObserver(ObserverId id);
    void post(const std::string& name, const void* object = nullptr, Value userInfo = {});
    void post(const Notification& notification);

    // Removes its observer when it goes (or when reset), for owners that live shorter than the centre.
    class Observation {
    public:
        Observation() = default;
        Observation(NotificationCenter& center, ObserverId id) : m_center(&center), m_id(id) {}
        ~Observation() { reset(); }
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        void reset();

    private:
        NotificationCenter* m_center = nullptr;
        ObserverId m_id = 0;
    };
    Observation observe(std::string name, const void* object, Handler handler) {
        return Observation(*this, addObserver(std::move(name), object, std::move(handler)));
    }

private:
    struct Observer {
        ObserverId id;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
    };
    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    ObserverId m_nextId = 1;
};

}  // namespace oskit
