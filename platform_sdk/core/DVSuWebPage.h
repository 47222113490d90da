#pragma once

#include <memory>
#include <string>

namespace oskit::ui {
class ViewController;
}

// What an opener sets on the SDK's web page before it loads.
struct DVSuWebPageOptions {
    // The navigation title.
    std::string name;
    // The address loaded, and what the browser button opens.
    std::string url;
    // Pushed onto a navigation stack: back pops it instead of closing the user centre.
    bool isShowSuperVc = false;
    // Shows the button that opens `url` in the browser.
    bool isShowMore = false;
};

// The SDK's one web-page screen as the screens below the user centre (the login window's agreement
// pages, say) open it: the scene "DVSuWebVC" of the storyboard "DVSuTabBarVC", which the user
// centre registers (DVSuWebVC::registerInterfaces).
class DVSuWebPage {
public:
    virtual ~DVSuWebPage() = default;
    virtual void applyOptions(const DVSuWebPageOptions& options) = 0;

    // A new page with `options` applied, ready to push or present; null (with a log line) when
    // the scene is not registered.
    static std::shared_ptr<oskit::ui::ViewController> instantiate(const DVSuWebPageOptions& options);
};
