/*
 * A map from names to makers; each make() calls the maker again, so every request gets whatever
 * new controller the maker builds.
 */
#include "shell/qy_sdk/OverlayRegistry.h"

#include "oskit/foundation/Log.h"

OverlayRegistry& OverlayRegistry::shared() {
    static OverlayRegistry registry;
    return registry;
}

void OverlayRegistry::registerOverlay(const std::string& name, Maker maker) {
    // Registering a null maker works as unregistering, so make() never calls an empty function.
    if (!maker) {
        m_makers.erase(name);
        return;
    }
    m_makers[name] = std::move(maker);
}

void OverlayRegistry::unregisterOverlay(const std::string& name) {
    m_makers.erase(name);
}

std::shared_ptr<oskit::ui::ViewController> OverlayRegistry::make(const std::string& name) const {
    auto found = m_makers.find(name);
    if (found == m_makers.end()) {
        oskit::nsLog("OverlayRegistry: no overlay named %s", name.c_str());
        return nullptr;
    }
    return found->second();
}

std::vector<std::string> OverlayRegistry::names() const {
    std::vector<std::string> names;
    // The map keeps its keys sorted, so the names come out in ascending order.
    for (const auto& entry : m_makers) {
        names.push_back(entry.first);
    }
    return names;
}
