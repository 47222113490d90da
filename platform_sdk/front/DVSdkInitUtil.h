#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/ui/View.h"

// The SDK's start: the shared URL cache, the SDK information and, when the platform names an
// update URL, the forced-update view. While an update URL is known every login attempt fails; it
// lasts for the process.
class DVSdkInitUtil {
public:
    static constexpr std::uint64_t kCacheMemoryBytes = 4194304;
    static constexpr std::uint64_t kCacheDiskBytes = 33554432;
    static constexpr const char* kCacheFolder = "nsurlcache";

    static DVSdkInitUtil& sharedInstance();

    // Installs the URL cache and asks the platform server for the SDK information.
    void initDidFinishLaunchingWithOptions();
    // Adds one more update view, centred on the main screen: over every window shown, or with
    // `overEverything` false on the key (game) window.
    void showAlterView(bool overEverything = true);

    const std::optional<std::string>& updateUrl() const { return m_updateUrl; }
    void setUpdateUrl(std::optional<std::string> url) { m_updateUrl = std::move(url); }
    // Whether an update is due (the update URL is a URL).
    bool requiresUpdate() const;

    // The update views added so far, oldest first (tests).
    std::vector<std::weak_ptr<oskit::ui::View>> shownViews() const { return m_shown; }
    // Forgets the update URL and the views (tests).
    void reset();

private:
    std::optional<std::string> m_updateUrl;
    std::vector<std::weak_ptr<oskit::ui::View>> m_shown;
};
