#pragma once

#include <map>
#include <optional>
#include <string>

namespace tavix {

// The changes to localStorage since a commit, as their outcome: `cleared` when every item stored
// before went, then each changed key's last value (none where it was removed). Writing a batch
// twice leaves what writing it once does, so a failed write can simply be tried again.
struct StorageBatch {
    bool cleared = false;
    std::map<std::string, std::optional<std::string>> items;

    bool empty() const { return !cleared && items.empty(); }
    // This batch followed by `later`, as one.
    void append(StorageBatch&& later) {
        if (later.cleared) {
            *this = std::move(later);
            return;
        }
        for (auto& [key, value] : later.items) {
            items.insert_or_assign(key, std::move(value));
        }
    }
};

}  // namespace tavix
