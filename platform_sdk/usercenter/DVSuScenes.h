#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/ViewController.h"

// The scenes of the user centre's storyboard "DVSuTabBarVC": the pages its tabs, its Mine page
// and its welfare centre make by name. Every one is registered with the user centre; a name that
// is not is a fault, logged once by the registry, and the caller shows nothing in its place.
namespace DVSuScenes {

// Every scene name the user centre asks for.
const std::vector<std::string>& identifiers();

// A new page of the scene `identifier`, or null when it is not registered.
std::shared_ptr<oskit::ui::ViewController> instantiate(const std::string& identifier);

template <typename Page>
std::shared_ptr<Page> instantiate(const std::string& identifier) {
    return std::dynamic_pointer_cast<Page>(instantiate(identifier));
}

}  // namespace DVSuScenes
