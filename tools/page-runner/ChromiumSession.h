#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tools/page-runner/PageRunner.h"

namespace tavix::pagerun {

class Child;
class DevToolsPipe;

// One Chromium driven over its DevTools pipe that shows page after page. A browser starts in
// seconds on a quiet machine and in tens of them on a loaded one, far longer than most pages take:
// a program comparing many pages starts it once. Each page gets a browser context of its own
// (storage, cache and cookies as fresh as a new profile's) unless freshContexts is off.
class ChromiumSession {
public:
    struct Options {
        std::string chromium;   // the browser's path
        std::string directory;  // its profile and output files go here
        std::vector<std::string> browserSwitches;
        ChromiumGl gl = ChromiumGl::SwiftShader;
        std::string display;  // see PageRun::display
        std::vector<std::pair<std::string, std::string>> environment;
        bool unthrottled = false;  // see runInChromium
        bool freshContexts = true;
        // The browser's window; each page's viewport is set to the page's size.
        int windowWidth = 800;
        int windowHeight = 600;
        // Until the browser runs a script in a first blank page. A start that fails is tried once
        // more; when that fails too, so does every page after.
        std::chrono::seconds startTimeout{120};
    };

    explicit ChromiumSession(Options options);
    ~ChromiumSession();
    ChromiumSession(const ChromiumSession&) = delete;
    ChromiumSession& operator=(const ChromiumSession&) = delete;

    // Opens run.url at run.width x run.height and runs it until one of its console lines contains
    // run.marker (its ready line); then writes the screenshot of its viewport to run.screenshot when
    // that names one. The browser's own settings (switches, GL, display, environment) are the
    // session's: the run's are not read. The browser is started first when it is not running; a
    // page that fails ends it, so the next page starts afresh. Console lines come in order, uncaught
    // exceptions among them as "exception: ...".
    PageResult show(const PageRun& run);

private:
    // Starts the browser (twice at most); "" or what went wrong.
    std::string start();
    std::string startOnce();
    void stop();

    Options m_options;
    std::unique_ptr<Child> m_child;
    std::unique_ptr<DevToolsPipe> m_pipe;
    // The page being shown: its session id and what its events go to.
    struct Page;
    Page* m_page = nullptr;
    std::string m_startFailure;
};

// The headless session the pages of this program share, started on first use with `switches` in a
// folder of the working folder named after the program's test shard (shards run side by side), and
// ended when the program ends. Asked for other switches, it is started again with those.
ChromiumSession& sharedChromiumSession(const std::string& chromium, const std::vector<std::string>& switches = {});

}  // namespace tavix::pagerun
