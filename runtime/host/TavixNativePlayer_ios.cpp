/*
 * The process-wide game player. getInstance keeps one shared instance that owns the native
 * context, the root view with its GL view, the render ticker and a handle on the network listener.
 * start writes the bundle options, resets the file system to the game root and sizes the screen
 * metrics from the GL view. runtimeLaunch then runs the built-in scripts and the entry: a start
 * page through the DOM parser, a remote script through the network, or a local folder's script
 * from disk. update steps the context once per call and presents when the step asks. Steps
 * touching GL are bracketed by enterEAGLContext and exitEAGLContext.
 */
#include "runtime/host/TavixNativePlayer_ios.h"

#include <sys/utsname.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "oskit/app/AppPaths.h"
#include "oskit/app/Application.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/foundation/UrlForLog.h"
#include "oskit/media/AudioSession.h"
#include "oskit/ui/View.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/Window.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/JsonText.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/NotificationHub.h"
#include "runtime/core/ScriptBundle.h"
#include "runtime/core/ScriptCallHelpers.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/dom/DomParser.h"
#include "runtime/dom/EntryLoadListener.h"
#include "runtime/host/EAGLContextScope.h"
#include "runtime/host/FPSBoardIos.h"
#include "runtime/host/MemoryUsageInfo.h"
#include "runtime/host/Sensors.h"
#include "runtime/host/TavixEAGLView.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/TavixRenderTicker.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/text/WebFontFiles.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/network/DownloadResultJson.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NetworkStateListener.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "runtime/services/requests/LaunchPackage.h"
#include "runtime/services/storage/WebStorage.h"

namespace tavix {

namespace {

constexpr const char* kVersion = "1.1.2";
constexpr const char* kBuild = "24082931";
constexpr const char* kBuildSuffix = "";
// Stands in for the bundle's information dictionary until the app bundle is read.
constexpr const char* kBundleOptions[][2] = {
    {"app.name", "Tavix"},
    {"app.id", "com.tavix.runtime"},
    {"app.verName", "1.1.2"},
    {"app.verCode", "24082931"},
};
constexpr const char* kEntryScripts[] = {"game.js", "main.js", "index.js"};

// Shared with each front that took it; destroy clears it, so a later getInstance builds a fresh
// player.
std::shared_ptr<TavixNativePlayer_ios> g_instance;

// Seconds from the application run loop's clock when there is an application, otherwise from
// steady_clock; both the context's clock and update's frame times use this source.
double loopSeconds() {
    if (oskit::Application* app = oskit::Application::current()) {
        return app->runLoop().clock().now();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The error state's detail for an entry that could not be started: its address and a code.
std::string entryFailure(const std::string& url, int code) {
    // Example: url "games/x" with code 404 gives {"url":"games/x","code":404}.
    rapidjson::Document detail(rapidjson::kObjectType);
    rapidjson::Document::AllocatorType& allocator = detail.GetAllocator();
    detail.AddMember("url",
                     rapidjson::Value(url.data(), static_cast<rapidjson::SizeType>(url.size()), allocator),
                     allocator);
    detail.AddMember("code", code, allocator);
    return jsonToString(detail);
}

std::string architecture() {
    struct utsname name {};
    // The machine field of uname, or "unknown" when the call fails.
    return uname(&name) == 0 ? name.machine : "unknown";
}

bool isUrl(const std::string& entry) {
    return entry.find("://") != std::string::npos && entry.rfind("file://", 0) != 0;
}

bool isScriptUrl(const std::string& url) {
    // Query and fragment are cut first: "a/b.js?v=2" is a script, "a/b.json" is not, and the path
    // must be longer than ".js" itself.
    const std::string path = url.substr(0, url.find_first_of("?#"));
    return path.size() > 3 && path.compare(path.size() - 3, 3, ".js") == 0;
}

// Runs a game's entry script once its download arrives; an HTTP error or a failed transfer puts
// the context in the error state instead.
// A game started from a script runs in an empty page, as a script at the end of its body would:
// its canvases join that page, and the page counts as loaded ("onHtmlLoaded", the starting state)
// once the script has run.
void startEntryDocument(iOSNativeContext* context, const std::string& url) {
    // Without a DOM parser nothing is loaded here, and finishEntryDocument sets the starting state
    // instead.
    if (DomParser* document = context->domParser()) {
        document->loadBlankDocument(url);
    }
}

// A game without a start page runs at its entry's address, a local entry's as a file: URL, so that
// its relative sources resolve against the entry's folder as a browser's do against the page.
void setEntryLocation(iOSNativeContext* context, const std::string& url) {
    // The context's tavixNative object gets the entry address through its "launch" method.
    callMethodWithString(context->tavixNative().get(), "launch", url.c_str());
}

std::string fileUrl(const std::string& path) {
    // Characters outside the listed set are percent-escaped, while slashes and the listed marks
    // stay, keeping the path's structure in the URL.
    return "file://" + oskit::percentEscaped(path, "/-._~!$&'()*+,;=:@");
}

void finishEntryDocument(iOSNativeContext* context) {
    if (DomParser* document = context->domParser()) {
        document->finishBlankDocument();
    } else {
        // Without a DOM parser no page will report being loaded, so the context enters the
        // starting state directly.
        context->setState(RunStateStarting);
    }
}

class EntryScriptListener : public UrlRequestListener {
public:
    explicit EntryScriptListener(iOSNativeContext* context) : m_context(context) {}

    // The status is remembered for onSuccess; it stays 200 if no header arrives.
    void onHeader(const std::string&, std::int32_t status) override { m_status = status; }
    void onSuccess(const std::string& url, const std::string& filePath) override {
        ByteBuffer source = FileSystem::shared().readText(filePath, false);
        // An empty body fails too, with 404 unless the header carried a status of 400 or more.
        if (m_status >= 400 || source.isEmpty()) {
            fail(makeDownloadResultJson(url, filePath, m_status >= 400 ? m_status : 404));
            return;
        }
        // Copied into a string so runScript gets NUL-terminated text.
        const std::string text(reinterpret_cast<const char*>(source.data()), source.size());
        m_context->scriptEngine()->runScript(text.c_str(), url.c_str(), 0);
        finishEntryDocument(m_context);
    }
    // launchRemoteEntry asks for the whole file in the cache, and only the file-path form of
    // success is handled.
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string& json) override { fail(json); }
    void onTimeout(const std::string& json) override { fail(json); }

private:
    void fail(const std::string& json) {
        logMessage(LogError, "entry script: %s", json.c_str());
        // The JSON detail goes with the error state.
        m_context->setState(RunStateError, json);
    }

    iOSNativeContext* m_context;
    std::int32_t m_status = 200;
};

}  // namespace

std::shared_ptr<TavixNativePlayer_ios> TavixNativePlayer_ios::getInstance() {
    if (!g_instance) {
        g_instance = std::make_shared<TavixNativePlayer_ios>();
    }
    return g_instance;
}

std::string TavixNativePlayer_ios::getRuntimeVersion(int kind) {
    // Kind 1 gives the build number with its suffix; any other kind gives the version.
    return kind == 1 ? std::string(kBuild) + kBuildSuffix : kVersion;
}

std::string TavixNativePlayer_ios::gameRootPath(const std::string& base, int mode) {
    std::string root = base;
    // Example: base "/lib" gives "/lib/games/" in mode 0 and "/lib/" otherwise; an empty base
    // gives "/games/" in mode 0.
    if (root.empty() || root.back() != '/') {
        root += '/';
    }
    if (mode == 0) {
        root += "games/";
    }
    return root;
}

std::vector<std::string> TavixNativePlayer_ios::gameCachePaths(const std::string& base, int mode) {
    const std::string root = gameRootPath(base, mode);
    if (mode == 0) {
        // Mode 0 removes the whole games folder; other modes remove only cache/ and tmp/ under the
        // root, leaving the rest of it.
        return {root};
    }
    return {root + "cache/", root + "tmp/"};
}

void TavixNativePlayer_ios::cleanGameCache() {
    const std::string base = getOptionString("cachePath", oskit::AppPaths::libraryDirectory());
    for (const std::string& path : gameCachePaths(base, getIntOption("runtime.mode", 0))) {
        std::error_code ignored;
        // Errors are ignored, so a folder that does not exist is no problem.
        std::filesystem::remove_all(path, ignored);
    }
}

std::string TavixNativePlayer_ios::findEntryScript(const std::string& entry) {
    // A URL never has a local entry script.
    if (entry.empty() || isUrl(entry)) {
        return {};
    }
    std::string folder = entry.rfind("file://", 0) == 0 ? entry.substr(7) : entry;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return {};
    }
    // The first file found in kEntryScripts order wins: game.js before main.js before index.js.
    for (const char* name : kEntryScripts) {
        std::filesystem::path path = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(path, error)) {
            return path.string();
        }
    }
    return {};
}

TavixNativePlayer_ios::TavixNativePlayer_ios() : m_scope(std::make_unique<EAGLContextScope>()) {
    // The context is made inside the native scope, which is left again before the views are built.
    m_scope->enterNativeContext();
    makeContext();
    m_scope->exitNativeContext();
    m_rootView = std::make_unique<TavixRTRootView>();
    m_glView = m_rootView->getGLView();
    // The GL view gets the context before its first layout.
    m_glView->setCtx(m_context.get());
    m_glView->layoutSubviews();
    // One listener per process, never deleted: hosts may keep asking after a player is gone.
    static NetworkStateListener* listener = NetworkStateListener::create();
    // The no-op deleter means dropping this handle in destroy leaves the listener alive; the
    // handle only marks that this player may still use it.
    m_networkListener = std::shared_ptr<NetworkStateListener>(listener, NetworkStateListener::noopDeleter);
}

TavixNativePlayer_ios::~TavixNativePlayer_ios() {
    // Only a player not yet destroyed runs destroy here.
    if (m_context) {
        destroy();
    }
    m_ticker.reset();
    m_rootView.reset();
}

void TavixNativePlayer_ios::makeContext() {
    m_context = std::make_unique<iOSNativeContext>(this);
    m_context->setClock(loopSeconds);
}

TavixRTRootView* TavixNativePlayer_ios::createNativeView(bool notch) {
    // Every call returns the same root view and only updates its notch flag.
    m_rootView->setNotch(notch);
    return m_rootView.get();
}

void TavixNativePlayer_ios::initWithViewController(std::weak_ptr<oskit::ui::ViewController> controller) {
    m_viewController = std::move(controller);
}

oskit::ui::ViewController* TavixNativePlayer_ios::getViewController() const {
    // Found through the root view's window, not the controller stored by initWithViewController;
    // null while the view is off screen.
    oskit::ui::View* root = m_rootView ? m_rootView->view().get() : nullptr;
    oskit::ui::Window* window = root ? root->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

void TavixNativePlayer_ios::setJSConsoleView(std::shared_ptr<oskit::ui::View> view) {
    m_jsConsoleView = std::move(view);
}

void TavixNativePlayer_ios::addJSConsoleLog(const std::string& entryJson) {
    if (m_jsConsoleView) {
        // Posted only when a console view was given; any observer of this name hears it, such as
        // TavixJSConsoleView.
        NotificationHub::post("TavixJSConsoleEvent", {{"op", "addLog"}, {"value", entryJson}});
    }
}

void TavixNativePlayer_ios::addChildView(std::shared_ptr<oskit::ui::View> view) {
    if (m_rootView) {
        m_rootView->addChildView(std::move(view));
    }
}

void TavixNativePlayer_ios::addOptions(const std::map<std::string, std::string>& options) {
    for (const auto& [key, value] : options) {
        // Each key's slot is overwritten; keys missing from the map keep earlier values.
        NativeOptions::slot(key) = value;
    }
}

void TavixNativePlayer_ios::start() {
    if (!m_context) {
        return;
    }
    // Observers are added once; destroy removes them and zeroes the handles, so a later start adds
    // them again.
    if (oskit::Application* app = oskit::Application::current(); app && !m_backgroundObserver) {
        m_backgroundObserver =
            app->addObserver(oskit::AppNotification::WillResignActive, [this] { onDidEnterBackground(); });
        // The audio session acts on an interruption's end only while the application is active.
        m_activeObserver = app->addObserver(oskit::AppNotification::DidBecomeActive, [] {
            oskit::media::AudioSession::shared().setApplicationActive(true);
        });
        // The audio session starts from the application's current active state.
        oskit::media::AudioSession::shared().setApplicationActive(app->isActive());
    }
    m_memory = std::make_unique<MemoryUsageInfo>();
    m_clearScreenBuffer = true;
    // The bundle options are written on each start, before the game root is set up.
    for (const auto& option : kBundleOptions) {
        setOptionString(option[0], option[1]);
    }
    enterEAGLContext();
    // configureGameRoot reads "encKey", "cachePath" and "runtime.mode", so addOptions must have
    // run before start.
    configureGameRoot(oskit::AppPaths::libraryDirectory());
    m_glView->setCtx(m_context.get());
    m_context->setup(oskit::AppPaths::documentsDirectory());

    const float s = m_glView->contentScaleFactor();
    const ScreenRect& frame = m_glView->frame();
    // Physical size is frame × scale, truncated, and the logical size is that divided back by the
    // scale. Example: 375×812 at scale 3 gives 1125×2436 and back to 375×812; a width of 100.5 at
    // scale 2 gives 201 and a logical 100.
    const int physicalWidth = static_cast<int>(static_cast<double>(frame.width) * s);
    const int physicalHeight = static_cast<int>(static_cast<double>(frame.height) * s);
    ScreenMetrics::setView(static_cast<int>(static_cast<float>(physicalWidth) / s),
                           static_cast<int>(static_cast<float>(physicalHeight) / s), physicalWidth,
                           physicalHeight, s);
    ScreenMetrics::setNrCanvasScaleFactor(s);
    ScreenMetrics::update();

    runtimeLaunch();
    // The console button appears only when the "jsConsole" option is on and a host gave a console
    // view.
    if (getBoolOption("jsConsole", false) && m_jsConsoleView) {
        m_rootView->jsConsoleCreateButton(m_jsConsoleView);
    }
    if (getIntOption("transparent", 0) == 1) {
        m_glView->setOpaque(false);
    }
    exitEAGLContext();
}

void TavixNativePlayer_ios::configureGameRoot(const std::string& libraryDirectory) {
    FileSystem& files = FileSystem::shared();
    // The shared file system drops the previous game's archives, state and roots before the new
    // root is set.
    files.unloadArchives();
    files.reset();
    files.setArchiveKey(getOptionString("encKey", ""));
    FileRoots::clearRoots();
    // Cleared for every start; launchLocalEntry sets it again for a local entry.
    GameFileAccess::setGameFolder(std::string());
    const int mode = getIntOption("runtime.mode", 0);
    m_workDirectory = gameRootPath(getOptionString("cachePath", libraryDirectory), mode);
    std::error_code error;
    std::filesystem::create_directories(m_workDirectory, error);
    // A folder that cannot be made is logged, and start goes on.
    if (error) {
        logMessage(LogError, "game root %s: %s", m_workDirectory.c_str(), error.message().c_str());
    }
    files.setWorkDirectory(m_workDirectory);
    // Web font files of players that ended go at the start, not only when a game loads fonts again.
    WebFontFiles::sweep(m_workDirectory);
    // Modes other than 0 load the entry package; mode 2 then replaces any host Entry with a fixed
    // local page.
    if (mode != 0) {
        TavixNative::loadEntryPackage();
    }
    if (mode == 2) {
        setOptionString("Entry", "http://local/index.html");
    }
}

void TavixNativePlayer_ios::runtimeLaunch() {
    iOSNativeContext* context = m_context.get();
    // The log file lives in the work directory, so configureGameRoot must already have set it.
    initLogFile(context->debugMode(), getOptionString("logToFile", ""), m_workDirectory);
    const int mode = context->runMode();
    const std::string entry = getOptionString("Entry", "");
    if (mode == 1) {
        // Mode 1 sets up storage with an empty origin.
        WebStorage::init(std::string());
    }
    // A start page is queued now and parsed in a later frame; its scripts wait for the built-in ones.
    const bool page =
        mode != 1 && isUrl(entry) && !isScriptUrl(entry) && context->domParser() && context->network();
    if (page) {
        loadEntry(context, *context->network(), context->domParser());
    }
    logMessage(LogAlways, "TavixRuntimeVersion:%s(%s%s) %s", kVersion, kBuild, kBuildSuffix,
               architecture().c_str());
    ScriptBundle bundle;
    bundle.load();
    ScriptEngine* engine = context->scriptEngine();
    auto run = [&](ScriptBundle::Script script) {
        const std::string url =
            std::string("tavix://native/") + std::string(ScriptBundle::scriptName(script));
        // Each script in the bundle ends with its NUL.
        engine->runScript(bundle.script(script).data(), url.c_str(), 0);
    };
    // Modes 0 and 2 run the parser and web game scripts; modes 1 and 2 run WAGame and load the
    // plugin, so mode 2 runs all three.
    if (mode != 1) {
        run(ScriptBundle::TXMLParser);
        run(ScriptBundle::WebGame);
    }
    if (mode == 1 || mode == 2) {
        run(ScriptBundle::WAGame);
        TavixNative::loadPlugin();
    }
    if (mode == 1) {
        // Mode 1 calls "launch" with no arguments.
        CoreObject::callMethod(context->tavixNative().get(), VariantUndefined, "launch", 0, nullptr);
    } else if (page) {
        // The queued page's scripts may run now that the built-in ones have.
        context->domParser()->scriptsReady();
    } else {
        launchLocalEntry();
    }
    // −1 makes the next update's dt zero.
    m_lastTick = -1;
}

void TavixNativePlayer_ios::launchLocalEntry() {
    // A game without a start page: the entry script of a local game folder, or a script URL fetched
    // through the network, runs and then counts as a loaded start page.
    const std::string entry = getOptionString("Entry", "");
    // No page will arrive: storage belongs to the entry's origin (none for a local folder).
    WebStorage::init(entry);
    if (isUrl(entry)) {
        launchRemoteEntry(entry);
        return;
    }
    const std::string path = findEntryScript(entry);
    std::ifstream file(path, std::ios::binary);
    // A missing folder, no entry script or an unreadable file puts the context in the error state
    // with code 404.
    if (path.empty() || !file) {
        m_context->setState(RunStateError, entryFailure(entry, 404));
        return;
    }
    std::stringstream source;
    source << file.rdbuf();
    // The game's own folder is one of the places its scripts may read.
    GameFileAccess::setGameFolder(std::filesystem::absolute(path).parent_path().lexically_normal().string());
    // Order matters: the location is set, then the blank document, then the script runs, then the
    // page counts as loaded.
    setEntryLocation(m_context.get(), fileUrl(std::filesystem::absolute(path).lexically_normal().string()));
    startEntryDocument(m_context.get(), path);
    m_context->scriptEngine()->runScript(source.str().c_str(), path.c_str(), 0);
    finishEntryDocument(m_context.get());
}

void TavixNativePlayer_ios::launchRemoteEntry(const std::string& url) {
    Network* network = m_context->network();
    // Setting the base URL needs a ResourceRequestCache; any other cache, or no network, gives the
    // error state with code 0.
    auto* cache = network ? dynamic_cast<ResourceRequestCache*>(&network->cache()) : nullptr;
    if (!cache) {
        logMessage(LogError, "%s: no network to load the game from", oskit::urlForLog(url).c_str());
        m_context->setState(RunStateError, entryFailure(url, 0));
        return;
    }
    // The game's other files resolve against the entry's folder, as against a start page's.
    cache->resources().setBaseUrl(url.c_str());
    setEntryLocation(m_context.get(), url);
    startEntryDocument(m_context.get(), url);
    RequestInfo info;
    info.url = url;
    info.type = GetToCache;
    info.readWhole = true;
    // The request owns the listener, which holds the context by raw pointer.
    network->request(std::move(info), std::make_unique<EntryScriptListener>(m_context.get()));
}

void TavixNativePlayer_ios::pause() {
    if (!m_context) {
        return;
    }
    // Pauses nest: only the first (count 0 to 1) pauses the context and sensors; two pauses need
    // two resumes.
    const int count = m_context->pauseCount();
    m_context->setPauseCount(count + 1);
    if (count <= 0) {
        enterEAGLContext();
        m_context->pause();
        if (Sensors* sensors = m_context->sensors()) {
            sensors->pauseAll();
        }
        exitEAGLContext();
    }
}

void TavixNativePlayer_ios::resume() {
    // A resume without a pause is ignored, so the count never goes below zero.
    if (!m_context || m_context->pauseCount() <= 0) {
        return;
    }
    m_context->setPauseCount(m_context->pauseCount() - 1);
    if (m_context->pauseCount() == 0) {
        enterEAGLContext();
        m_context->resume();
        if (Sensors* sensors = m_context->sensors()) {
            sensors->resumeWanted();
        }
        // Resetting the tick keeps the paused time out of the first frame's dt.
        m_lastTick = -1;
        exitEAGLContext();
    }
}

void TavixNativePlayer_ios::stop(bool clearOptions) {
    enterEAGLContext();
    // The GL view lets go of the context before the context stops.
    m_glView->setCtx(nullptr);
    if (m_context) {
        m_context->stop(clearOptions);
    }
    exitEAGLContext();
}

// Options are kept (stop(false)), and a fresh context is built and started with them, rerunning
// the whole launch.
void TavixNativePlayer_ios::reload() {
    enterEAGLContext();
    stop(false);
    stopMainLoop();
    // The last frame is presented before the context is dropped.
    m_context->glContext()->present();
    m_context.reset();
    makeContext();
    m_glView->setCtx(m_context.get());
    m_glView->layoutSubviews();
    start();
    startMainLoop();
    exitEAGLContext();
}

void TavixNativePlayer_ios::destroy() {
    enterEAGLContext();
    ExternalInterface::reset();
    if (oskit::Application* app = oskit::Application::current(); app && m_backgroundObserver) {
        app->removeObserver(m_backgroundObserver);
        app->removeObserver(m_activeObserver);
    }
    m_backgroundObserver = 0;
    m_activeObserver = 0;
    if (m_context) {
        // stop(true) clears the options too, unlike reload.
        stop(true);
        stopMainLoop();
        m_context->glContext()->present();
        m_rootView->destroy();
        m_context.reset();
    }
    FPSBoardIos::destroy();
    if (m_ticker) {
        m_ticker->stopMainLoop();
        m_ticker.reset();
    }
    m_memory.reset();
    // Without the handle getNetworkStatus returns empty text and change callbacks are no longer
    // set.
    m_networkListener.reset();
    // The global is cleared only when it is this player, so destroying another instance leaves it
    // alone.
    if (g_instance.get() == this) {
        g_instance.reset();
    }
    exitEAGLContext();
}

void TavixNativePlayer_ios::update() {
    iOSNativeContext* context = m_context.get();
    if (!context) {
        return;
    }
    enterEAGLContext();
    // Nothing is drawn until the context has started.
    if (!context->started()) {
        exitEAGLContext();
        return;
    }
    iOSGLContext* gl = context->glContext();
    gl->makeCurrent();
    gl->prepareFrame(false);
    // Set up for clearing on the first frame after start, or when the GL context asks for it.
    if (m_clearScreenBuffer || gl->clearPending()) {
        // Cleared when the frame first draws or reads: one that draws nothing shows the last picture.
        gl->clearBeforeNextUse();
        m_clearScreenBuffer = false;
    }
    context->beginFrame();
    const double now = loopSeconds();
    // The first tick gives dt 0; ticks at 10.000 and 10.016 give 0.016.
    const double dt = m_lastTick < 0 ? 0.0 : now - m_lastTick;
    m_lastTick = now;
    context->setDt(dt);
    context->frameCounter().tickAt(TimeValue::fromSeconds(now));
    // The step reports whether this frame has a picture to present.
    const bool present = context->frameStep(static_cast<float>(dt));
    if (present) {
        context->presentCounter().tickAt(TimeValue::fromSeconds(now));
        gl->present();
        // The picture shown is done with: what is drawn from now on, between frames too (a touch
        // handler), is a new picture, started cleared, and reaches the next frame's present.
        gl->clearBeforeNextDraw();
        gl->setDrew(false);
        advanceFrameGeneration();
    }
    drainFinalizedWrappers();
    // While memory is low the warning is logged on every update; the image cache is told either
    // way, so it also learns when memory recovers.
    const bool low = m_memory && m_memory->lowMemory();
    if (low) {
        logMessage(LogWarning, "getMemoryWarning");
    }
    if (ImageCache* images = context->imageCache()) {
        images->setLowMemory(low);
    }
    exitEAGLContext();
}

void TavixNativePlayer_ios::onDidEnterBackground() {
    // start registers this for the resign-active notification; touches are cancelled so none stays
    // down while the app is away.
    oskit::media::AudioSession::shared().setApplicationActive(false);
    if (!m_context || !m_context->touchSystem()) {
        return;
    }
    enterEAGLContext();
    m_context->touchSystem()->cancelAll();
    exitEAGLContext();
}

float TavixNativePlayer_ios::getContentScaleFactor() const {
    return m_glView->contentScaleFactor();
}

TavixRenderTicker* TavixNativePlayer_ios::getDirectorCaller() {
    // Made on first use; destroy drops it, and a later call makes a new one.
    if (!m_ticker) {
        m_ticker = std::make_unique<TavixRenderTicker>();
    }
    return m_ticker.get();
}

void TavixNativePlayer_ios::startMainLoop() {
    getDirectorCaller()->startMainLoop(this);
}

void TavixNativePlayer_ios::stopMainLoop() {
    getDirectorCaller()->stopMainLoop();
}

void TavixNativePlayer_ios::setAnimationInterval(double seconds) {
    getDirectorCaller()->setAnimationInterval(seconds);
}

void TavixNativePlayer_ios::enterEAGLContext() {
    m_scope->enterNativeContext();
}

void TavixNativePlayer_ios::exitEAGLContext() {
    m_scope->exitNativeContext();
}

bool TavixNativePlayer_ios::takePresented() {
    // False when there is no GL view.
    return m_glView && m_glView->takePresented();
}

void TavixNativePlayer_ios::setRuntimeInterface(const std::string& name, HostFunction function) {
    ExternalInterface::registerNative(name, std::move(function));
}

void TavixNativePlayer_ios::callTavixInterface(const std::string& name, const std::string& value) {
    // Queued for the current native context, not called at once.
    ExternalInterface::queueCallJs(name, value, NativeContext::current());
}

std::string TavixNativePlayer_ios::getNetworkStatus() const {
    if (!m_networkListener) {
        return {};
    }
    const std::int32_t status = NetworkStateListener::getStatus();
    // Statuses 0 to 2 map to their text; any other value reads "Error".
    return status >= 0 && status <= 2 ? NetworkStateListener::statusText(status) : "Error";
}

void TavixNativePlayer_ios::setNetworkStatusChangeCallback(
    std::function<void(std::int64_t status)> callback) {
    if (m_networkListener) {
        // Set only while this player holds the listener handle.
        NetworkStateListener::setChangeCallback(std::move(callback));
    }
}

void TavixNativePlayer_ios::setFPSBoardEnable(bool enabled) {
    m_rootView->setFPSBoardEnable(enabled);
    // A game may start native rendering before the board exists (its first script runs first).
    if (enabled && getContext() && getContext()->nrInitialized()) {
        fpsBoardOnNativeRenderInitialized();
    }
}

void TavixNativePlayer_ios::setLogLevel(int level) {
    tavix::setLogLevel(level);
}

void TavixNativePlayer_ios::offsetForKeyBoard(bool visible, float y) {
    m_rootView->offsetForKeyBoard(visible, y);
}

void TavixNativePlayer_ios::letterboxToRotatedScreen() {
    const ScreenRect bounds = TavixRTRootView::currentScreen().bounds;
    const float w = bounds.width;
    const float h = bounds.height;
    // An empty screen leaves the frame unchanged.
    if (w <= 0 || h <= 0) {
        return;
    }
    // The box takes the screen's aspect turned on its side and is centred. Example: 800×400 gives
    // width 400·400/800 = 200 at x = (800−200)/2 = 300, so the frame is 300,0,200,400.
    if (w >= h) {
        m_rootView->setFrame({(w - h * h / w) / 2, 0, h * h / w, h});
    } else {
        m_rootView->setFrame({0, (h - w * w / h) / 2, w, w * w / h});
    }
    m_rootView->runLayoutSubViews(false);
}

}  // namespace tavix
