#include "tools/page-runner/ChromiumSession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "runtime/core/Base64.h"
#include "tools/page-runner/ChildProcess.h"
#include "tools/page-runner/DevToolsPipe.h"

namespace tavix::pagerun {

namespace {

using Clock = std::chrono::steady_clock;
using Json = DevToolsPipe::Json;

// A page's last steps (closing it and its context) get at least this long, even past its time-out.
constexpr std::chrono::seconds kCloseTime{10};
// How long a browser told to close has to end by itself before its group is ended.
constexpr std::chrono::seconds kCloseWait{15};

std::string outputEnd(const std::string& text, size_t length = 2000) {
    return text.size() > length ? "..." + text.substr(text.size() - length) : text;
}

// The text of a console call as the page would print it: its arguments joined by spaces.
std::string consoleCallText(const Json& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        if (!text.empty()) {
            text += ' ';
        }
        if (argument.contains("value") && argument["value"].is_string()) {
            text += argument["value"].get<std::string>();
        } else if (argument.contains("value")) {
            text += argument["value"].dump();
        } else {
            text += argument.value("description", argument.value("type", std::string()));
        }
    }
    return text;
}

bool writeBase64File(const std::string& path, const std::string& base64) {
    const std::string bytes = base64Decode(base64.data(), base64.size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

}  // namespace

struct ChromiumSession::Page {
    std::string session;
    std::string marker;
    std::vector<std::string>* console = nullptr;
    bool ready = false;
};

ChromiumSession::ChromiumSession(Options options) : m_options(std::move(options)) {}

ChromiumSession::~ChromiumSession() { stop(); }

std::string ChromiumSession::start() {
    // A loaded machine can take longer than the time-out to bring a browser up; a second start
    // usually makes it. A browser that starts but fails pages is not tried again here.
    std::string failure = startOnce();
    if (!failure.empty()) {
        const std::string second = startOnce();
        failure = second.empty() ? "" : failure + "\nstarted again: " + second;
    }
    return failure;
}

std::string ChromiumSession::startOnce() {
    PageRun browser;
    browser.directory = m_options.directory;
    browser.display = m_options.display;
    browser.chromiumGl = m_options.gl;
    browser.browserSwitches = m_options.browserSwitches;
    browser.width = m_options.windowWidth;
    browser.height = m_options.windowHeight;
    std::error_code ignored;
    std::filesystem::create_directories(m_options.directory, ignored);
    // A profile left by a browser that was ended holds its lock.
    std::filesystem::remove_all(m_options.directory + "/chromium-profile", ignored);

    ChildOptions options;
    options.arguments = chromiumArguments(m_options.chromium, browser, m_options.unthrottled);
    options.arguments.insert(options.arguments.end(), {"--remote-debugging-pipe", "about:blank"});
    options.pipes = true;
    options.directory = m_options.directory;
    options.outputName = "chromium";
    options.environment = m_options.environment;
    if (!m_options.display.empty()) {
        options.environment.emplace_back("DISPLAY", m_options.display);
    }
    m_child = std::make_unique<Child>(options);
    if (!m_child->started()) {
        const ChildResult ended = m_child->finish();
        m_child.reset();
        return "chromium did not start: " + ended.err;
    }
    m_pipe = std::make_unique<DevToolsPipe>(m_child->input(), m_child->output(), [this](const Json& event) {
        if (!m_page || m_page->session.empty() || event.value("sessionId", "") != m_page->session) {
            return;
        }
        const std::string method = event.value("method", "");
        const Json params = event.value("params", Json::object());
        if (method == "Runtime.consoleAPICalled") {
            m_page->console->push_back(consoleCallText(params.value("args", Json::array())));
            m_page->ready = m_page->ready || (!m_page->marker.empty() &&
                                              m_page->console->back().find(m_page->marker) != std::string::npos);
        } else if (method == "Runtime.exceptionThrown") {
            const Json details = params.value("exceptionDetails", Json::object());
            const Json exception = details.value("exception", Json::object());
            m_page->console->push_back("exception: " + exception.value("description", details.value("text", "")));
        }
    });
    // The browser's first page waits for the rest of its start (the GPU process, the first
    // renderer): on a loaded machine that took over a minute, which belongs to the start's time and
    // not to a page's. A blank page that runs a script shows the start is over.
    const auto startedBy = Clock::now() + m_options.startTimeout;
    std::optional<Json> target;
    std::optional<Json> attached;
    const bool answered =
        m_pipe->call("Browser.getVersion", Json::object(), "", startedBy) &&
        (target = m_pipe->call("Target.createTarget", {{"url", "about:blank"}}, "", startedBy)) &&
        (attached = m_pipe->call("Target.attachToTarget",
                                 {{"targetId", target->value("targetId", "")}, {"flatten", true}}, "", startedBy)) &&
        m_pipe->call("Runtime.evaluate", {{"expression", "1"}}, attached->value("sessionId", ""), startedBy) &&
        m_pipe->call("Target.closeTarget", {{"targetId", target->value("targetId", "")}}, "", startedBy);
    if (!answered) {
        const std::string error = m_pipe->error();
        const ChildResult ended = m_child->finish(true);
        m_pipe.reset();
        m_child.reset();
        return "chromium did not answer within " + std::to_string(m_options.startTimeout.count()) +
               " s of its start (" + error + "); its error output ends with:\n" + outputEnd(ended.err);
    }
    return "";
}

void ChromiumSession::stop() {
    if (!m_child) {
        return;
    }
    if (m_pipe) {
        m_pipe->call("Browser.close", Json::object(), "", Clock::now() + std::chrono::seconds(5));
        // A browser told to close writes its storage out on the way; on a loaded machine that took
        // more than the few seconds the group's ending allows before it kills, and a second visit
        // found the first one's data gone. Only a browser that never ends is ended.
        const auto deadline = Clock::now() + kCloseWait;
        while (!m_child->exited() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    m_child->finish();
    m_pipe.reset();
    m_child.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_options.directory + "/chromium-profile", ignored);
}

PageResult ChromiumSession::show(const PageRun& run) {
    const auto deadline = Clock::now() + run.timeout;
    PageResult result;
    if (!m_child) {
        // Two failed starts fail every later page at once: each would wait for the time-out again.
        if (m_startFailure.empty()) {
            m_startFailure = start();
        }
        if (!m_startFailure.empty()) {
            result.failure = m_startFailure;
            return result;
        }
    }
    const size_t errorsBefore = m_child->errText().size();
    Page page;
    page.marker = run.marker;
    page.console = &result.console;
    m_page = &page;

    std::string failure;
    auto step = [&](const std::string& method, const Json& params, const std::string& session,
                    Clock::time_point until) {
        std::optional<Json> reply;
        if (failure.empty() && !(reply = m_pipe->call(method, params, session, until))) {
            failure = "chromium: " + m_pipe->error();
        }
        return reply.value_or(Json::object());
    };
    std::string context;
    // The window keeps the browser's size and the page's viewport is set to the run's: a window of
    // a small page's size (64 x 64) never ran its animation frames.
    Json target = {{"url", "about:blank"}};
    if (m_options.freshContexts) {
        context = step("Target.createBrowserContext", Json::object(), "", deadline).value("browserContextId", "");
        target["browserContextId"] = context;
    }
    const std::string targetId = step("Target.createTarget", target, "", deadline).value("targetId", "");
    page.session =
        step("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, "", deadline).value("sessionId", "");
    step("Runtime.enable", Json::object(), page.session, deadline);
    step("Page.enable", Json::object(), page.session, deadline);
    step("Emulation.setDeviceMetricsOverride",
         {{"width", run.width}, {"height", run.height}, {"deviceScaleFactor", 1}, {"mobile", false}}, page.session,
         deadline);
    step("Page.navigate", {{"url", run.url}}, page.session, deadline);
    if (failure.empty() && !m_pipe->pump([&] { return page.ready; }, deadline)) {
        failure = "chromium: the page did not print \"" + run.marker + "\": " + m_pipe->error();
    }
    if (!run.screenshot.empty()) {
        const Json shot = step("Page.captureScreenshot", {{"format", "png"}}, page.session, deadline);
        if (failure.empty() && !writeBase64File(run.screenshot, shot.value("data", ""))) {
            failure = "chromium: cannot write " + run.screenshot;
        }
    }
    // A page that ran as asked is not failed by its closing: a browser slow to close it (a big
    // page on a loaded machine) is only ended, and the next page starts a new one.
    const auto closeBy = std::max(deadline, Clock::now() + kCloseTime);
    const bool closed =
        failure.empty() && m_pipe->call("Target.closeTarget", {{"targetId", targetId}}, "", closeBy) &&
        (context.empty() || m_pipe->call("Target.disposeBrowserContext", {{"browserContextId", context}}, "", closeBy));
    m_page = nullptr;

    result.child.started = true;
    result.child.sawMarker = page.ready;
    result.child.exitCode = 0;
    const std::string errors = m_child->errText();
    result.child.err = errors.substr(std::min(errorsBefore, errors.size()));
    if (!closed) {
        // What the browser does after a page it gave up on is unknown: the next page gets a new one.
        stop();
    }
    if (!failure.empty()) {
        result.failure = failure + "; its error output ends with:\n" + outputEnd(result.child.err);
    }
    return result;
}

ChromiumSession& sharedChromiumSession(const std::string& chromium, const std::vector<std::string>& switches) {
    static std::unique_ptr<ChromiumSession> shared;
    static std::vector<std::string> sharedSwitches;
    if (!shared || sharedSwitches != switches) {
        shared.reset();
        const char* shard = std::getenv("GTEST_SHARD_INDEX");
        ChromiumSession::Options options;
        options.chromium = chromium;
        options.directory =
            (std::filesystem::current_path() / ("chromium-session" + std::string(shard ? "-" : "") + (shard ? shard : "")))
                .string();
        options.browserSwitches = switches;
        shared = std::make_unique<ChromiumSession>(options);
        sharedSwitches = switches;
    }
    return *shared;
}

}  // namespace tavix::pagerun
