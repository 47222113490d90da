/*
 * Keeps factories in one process-wide instance, keyed by storyboard and scene identifier or by nib
 * name. Each lookup calls the factory again. An unknown key writes a log line and yields null.
 */
#include "oskit/ui/InterfaceRegistry.h"

#include "oskit/foundation/Log.h"

namespace oskit::ui {

InterfaceRegistry& InterfaceRegistry::shared() {
    static InterfaceRegistry registry;
    return registry;
}

void InterfaceRegistry::registerController(const std::string& storyboard, const std::string& identifier,
                                           ControllerFactory factory) {
    // Registering the same storyboard and identifier again replaces the earlier factory.
    m_controllers[{storyboard, identifier}] = std::move(factory);
}

std::shared_ptr<ViewController> InterfaceRegistry::instantiateController(
    const std::string& storyboard, const std::string& identifier) const {
    auto it = m_controllers.find({storyboard, identifier});
    if (it == m_controllers.end()) {
        nsLog("InterfaceRegistry: no scene \"%s\" in the storyboard \"%s\"", identifier.c_str(),
              storyboard.c_str());
        return nullptr;
    }
    // The factory runs on every lookup, and what it returns is not kept here.
    return it->second();
}

void InterfaceRegistry::registerView(const std::string& nib, ViewFactory factory) {
    m_views[nib] = std::move(factory);
}

ViewPtr InterfaceRegistry::loadView(const std::string& nib) const {
    auto it = m_views.find(nib);
    if (it == m_views.end()) {
        nsLog("InterfaceRegistry: no interface file \"%s\"", nib.c_str());
        return nullptr;
    }
    return it->second();
}

}  // namespace oskit::ui
