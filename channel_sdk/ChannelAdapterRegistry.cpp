/*
 * A thread-safe, process-wide map from adapter class names to factories. A factory is copied out
 * under the mutex and called after the lock is released, so a factory can call back into the
 * registry without deadlocking on the non-recursive mutex.
 */
#include "channel_sdk/ChannelAdapterRegistry.h"

ChannelAdapterRegistry& ChannelAdapterRegistry::shared() {
    static ChannelAdapterRegistry registry;
    return registry;
}

void ChannelAdapterRegistry::registerClass(const std::string& name, Factory factory) {
    std::lock_guard lock(m_mutex);
    m_factories[name] = std::move(factory);
}

std::shared_ptr<ChannelAdapterProtocol> ChannelAdapterRegistry::adapterNamed(const std::string& name) const {
    Factory factory;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_factories.find(name);
        if (found == m_factories.end()) {
            return nullptr;
        }
        factory = found->second;
    }
    return factory ? factory() : nullptr;
}

bool ChannelAdapterRegistry::hasClass(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    return m_factories.count(name) > 0;
}

void ChannelAdapterRegistry::unregisterClass(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_factories.erase(name);
}
