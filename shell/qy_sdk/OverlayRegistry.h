#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/ViewController.h"

// Overlay controllers by name: each overlay registers a maker under its class name, and the
// game-service client makes the one it presents by that name, so the client needs no overlay's
// header. Main thread only.
class OverlayRegistry {
public:
    using Maker = std::function<std::shared_ptr<oskit::ui::ViewController>()>;

    static OverlayRegistry& shared();

    // A later maker under the same name replaces the earlier one.
    void registerOverlay(const std::string& name, Maker maker);
    void unregisterOverlay(const std::string& name);
    // A new controller of that name; null when none is registered (or its maker made none).
    std::shared_ptr<oskit::ui::ViewController> make(const std::string& name) const;
    bool contains(const std::string& name) const { return m_makers.count(name) != 0; }
    std::vector<std::string> names() const;

private:
    std::map<std::string, Maker> m_makers;
};

// The names the game-service client asks for.
namespace OverlayNames {
inline constexpr const char* kResourcePavilionLandscape = "ResourcePavilionView";
inline constexpr const char* kResourcePavilionPortrait = "ResourcePavilion";
inline constexpr const char* kGiftPackLandscape = "DiscountGiftLayout";
inline constexpr const char* kGiftPackPortrait = "DiscountGiftBag";
}  // namespace OverlayNames
