#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "oskit/ui/View.h"
#include "oskit/ui/ViewController.h"

namespace oskit::ui {

// Where screens that load "from a nib or storyboard" by name come from: each scene (storyboard
// and identifier) and each interface file (nib name) is a factory registered in code.
class InterfaceRegistry {
public:
    using ControllerFactory = std::function<std::shared_ptr<ViewController>()>;
    using ViewFactory = std::function<ViewPtr()>;

    static InterfaceRegistry& shared();

    void registerController(const std::string& storyboard, const std::string& identifier,
                            ControllerFactory factory);
    // A new controller of the scene, or null (with a log line) when no such scene is registered.
    std::shared_ptr<ViewController> instantiateController(const std::string& storyboard,
                                                          const std::string& identifier) const;
    void registerView(const std::string& nib, ViewFactory factory);
    // A new view of the interface file, or null (with a log line) when none is registered.
    ViewPtr loadView(const std::string& nib) const;
    bool hasView(const std::string& nib) const { return m_views.count(nib) > 0; }

private:
    std::map<std::pair<std::string, std::string>, ControllerFactory> m_controllers;
    std::map<std::string, ViewFactory> m_views;
};

}  // namespace oskit::ui
