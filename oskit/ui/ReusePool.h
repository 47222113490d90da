#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace oskit::ui {

// Cells waiting to be shown again, by reuse identifier, handed out first-in first-out (the cell
// that left the screen first comes back first), with the registered factory for new ones.
template <class Cell>
class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;
    static constexpr std::size_t kMaxPerIdentifier = 64;

    void registerFactory(const std::string& identifier, Factory factory) {
        m_factories[identifier] = std::move(factory);
    }
    // A pooled cell (prepared for reuse), or null.
    std::shared_ptr<Cell> take(const std::string& identifier) {
        auto it = m_pools.find(identifier);
        if (it == m_pools.end() || it->second.empty()) {
            return nullptr;
        }
        std::shared_ptr<Cell> cell = std::move(it->second.front());
        it->second.pop_front();
        cell->prepareForReuse();
        return cell;
    }
    // A pooled cell, or a new one from the factory (null, with a log line, when none is registered).
    std::shared_ptr<Cell> takeOrMake(const std::string& identifier, const char* owner) {
        if (auto cell = take(identifier)) {
            return cell;
        }
        auto factory = m_factories.find(identifier);
        if (factory == m_factories.end()) {
            std::fprintf(stderr, "oskit::ui::%s: no cell registered for the identifier \"%s\"\n", owner,
                         identifier.c_str());
            return nullptr;
        }
        return factory->second();
    }
    void put(std::shared_ptr<Cell> cell, const std::string& identifier) {
        if (identifier.empty()) {
            return;
        }
        auto& pool = m_pools[identifier];
        if (pool.size() < kMaxPerIdentifier) {
            pool.push_back(std::move(cell));
        }
    }
    std::size_t size(const std::string& identifier) const {
        auto it = m_pools.find(identifier);
        return it == m_pools.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::deque<std::shared_ptr<Cell>>> m_pools;
};

}  // namespace oskit::ui
