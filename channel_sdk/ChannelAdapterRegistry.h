#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "channel_sdk/ChannelAdapterProtocol.h"

// Where the channel SDK finds its adapter by class name: each adapter library registers the name
// of its class with a function that answers its shared instance.
class ChannelAdapterRegistry {
public:
    using Factory = std::function<std::shared_ptr<ChannelAdapterProtocol>()>;

    static ChannelAdapterRegistry& shared();

    // Replaces what an earlier registration of the name gave.
    void registerClass(const std::string& name, Factory factory);
    // The adapter of that name, or null when none is registered.
    std::shared_ptr<ChannelAdapterProtocol> adapterNamed(const std::string& name) const;
    bool hasClass(const std::string& name) const;
    void unregisterClass(const std::string& name);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Factory> m_factories;
};
