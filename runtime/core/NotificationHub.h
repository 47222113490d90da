#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavix {

// Process-wide named notifications with a text dictionary, so that other parts of the application
// can watch traffic such as the bridge's without the poster knowing them. Main thread only.
class NotificationHub {
public:
    using UserInfo = std::vector<std::pair<std::string, std::string>>;
    using Observer = std::function<void(const std::string& name, const UserInfo& userInfo)>;
    using ObserverId = uint64_t;

    // Observers of `name` are called in the order they were added.
    static ObserverId addObserver(const std::string& name, Observer observer);
    // Unknown ids are ignored; an observer may remove itself while it is being called.
    static void removeObserver(ObserverId id);
    static void post(const std::string& name, const UserInfo& userInfo);
    // The value of `key` in a notification's dictionary, empty when absent.
    static std::string valueFor(const UserInfo& userInfo, const std::string& key);
};

// Removes its observer when it goes out of scope.
class ScopedObserver {
public:
    ScopedObserver(const std::string& name, NotificationHub::Observer observer)
        : m_id(NotificationHub::addObserver(name, std::move(observer))) {}
    ~ScopedObserver() { NotificationHub::removeObserver(m_id); }
    ScopedObserver(const ScopedObserver&) = delete;
    ScopedObserver& operator=(const ScopedObserver&) = delete;

private:
    NotificationHub::ObserverId m_id;
};

}  // namespace tavix
