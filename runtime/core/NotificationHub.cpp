/*
 * Keeps all observers in one process-wide list in the order they were added, and takes their ids
 * from a counter that only grows. Posting calls every entry whose name matches exactly, in list
 * order. Removing erases by id, so an id that is not in the list erases nothing.
 */
#include "runtime/core/NotificationHub.h"

#include <algorithm>
#include <memory>

namespace tavix {

namespace {

struct Entry {
    NotificationHub::ObserverId id;
    std::string name;
    // Held through a shared pointer so that post's snapshot keeps the observer alive even if
    // removeObserver erases this entry while observers are being called.
    std::shared_ptr<NotificationHub::Observer> observer;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

// The first id handed out is 1, and each addObserver takes the next one.
NotificationHub::ObserverId g_nextObserverId = 1;

}  // namespace

NotificationHub::ObserverId NotificationHub::addObserver(const std::string& name, Observer observer) {
    ObserverId id = g_nextObserverId++;
    entries().push_back({id, name, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void NotificationHub::removeObserver(ObserverId id) {
    std::erase_if(entries(), [id](const Entry& entry) { return entry.id == id; });
}

void NotificationHub::post(const std::string& name, const UserInfo& userInfo) {
    // Observers may add or remove observers while they run: call a snapshot.
    std::vector<std::shared_ptr<Observer>> matching;
    for (const Entry& entry : entries()) {
        if (entry.name == name) {
            matching.push_back(entry.observer);
        }
    }
    for (const std::shared_ptr<Observer>& observer : matching) {
        (*observer)(name, userInfo);
    }
}

std::string NotificationHub::valueFor(const UserInfo& userInfo, const std::string& key) {
    auto it = std::find_if(userInfo.begin(), userInfo.end(),
                           [&key](const auto& pair) { return pair.first == key; });
    // If a key appears twice, the first pair's value is the one returned.
    return it == userInfo.end() ? std::string() : it->second;
}

}  // namespace tavix
