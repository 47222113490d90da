/*
 * Runs one game's native context on this host. The constructor makes the main GL context first.
 * setup then reads the debug switch and makes the script engine, socket queue and text input
 * before init. init builds the task, image, media, touch and network systems and the document,
 * installs the script classes and starts the clock and splash. stop and the destructor take these
 * apart in a set order: the document before the script engine, and the canvas and image objects
 * before the GL context they draw into. pause and resume pass the change on to network, media,
 * script and splash. beginFrame and presentMainCanvas frame each frame's drawing on the main GL
 * context, and the shared 2D context is made on first request.
 */
#include "runtime/host/iOSNativeContext.h"

#include <sys/stat.h>

#include "oskit/app/Application.h"
#include "oskit/dispatch/SerialQueue.h"
#include "runtime/core/AlertQueue.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/dom/CanvasScriptFunctions.h"
#include "runtime/dom/DomParser.h"
#include "runtime/dom/NetworkDomParserHost.h"
#include "runtime/host/FPSBoardIos.h"
#include "runtime/host/HostDomEnvironment.h"
#include "runtime/host/InputBoxImp.h"
#include "runtime/host/PlayerScriptFunctions.h"
#include "runtime/host/ScreenScriptFunctions.h"
#include "runtime/host/SensorScriptFunctions.h"
#include "runtime/host/Sensors.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "runtime/render/displaylist/DisplayListScriptClasses.h"
#include "runtime/render/displaylist/NativeRenderer.h"
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/Shared2dContext.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/image/ImageScriptFunctions.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/render/logo/TavixSplash.h"
#include "runtime/render/text/Font.h"
#include "runtime/render/text/TextScriptFunctions.h"
#include "runtime/render/webgl/WebGLCanvasFactory.h"
#include "runtime/render/webgl/WebGLRenderingContextBinding.h"
#include "runtime/render/webgl/WebGLScriptClasses.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/fs/FsScriptObject.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/media/NativeAudio.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "runtime/services/requests/ScriptFileFunctions.h"
#include "runtime/services/requests/ScriptRequestFunctions.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/IndexedDBScriptClass.h"
#include "runtime/services/storage/WebStorage.h"
#include "runtime/services/storage/WebStorageFunctions.h"
#include "runtime/services/websocket/WebSocket.h"

namespace tavix {

// The main GL context exists from construction because init later gives its pointer to the
// ImageCache, and the shared 2D context is made as its child.
iOSNativeContext::iOSNativeContext(TavixNativePlayer_ios* player) : m_player(player) {
    m_glContext = std::make_unique<iOSGLContext>();
}

// The text input and sensors go first, and the document goes before the script engine that holds
// its wrappers.
iOSNativeContext::~iOSNativeContext() {
    m_sensors.reset();
    // Its views go without calling the script, which goes below.
    m_textInput.reset();
    ScreenMetrics::detach(this);
    unloadDocument();
    // Transfers end without events before the task system that would carry them goes.
    m_network.reset();
    // The canvas contexts and the shared 2D context draw into the main GL context's share group:
    // they go while it still exists, and only then the main GL context itself.
    releaseTimers();
    // The engine is destroyed after the timers are released, and its slot is emptied so later
    // scriptEngine() checks see null.
    if (scriptEngine()) {
        scriptEngine()->destroy();
        scriptEngineSlot().reset();
    }
    TavixNative::nrDestroy();
    m_mainCanvas.reset();
    m_shared2d.reset();
    m_imageCache.reset();
    // The logo's GL objects go while their context is still there.
    m_splash.reset();
    m_glContext.reset();
    m_touchSystem.reset();
    m_mediaSystem.reset();
    m_jsQueue.reset();
    // The global current image system is cleared only while it still points at this context's, so
    // one set by another context is left alone.
    if (ImageSystem::current() == m_imageSystem.get()) {
        ImageSystem::setCurrent(nullptr);
    }
    m_imageSystem.reset();
}

// The switch is only whether stat succeeds on "tavix_internal" under the documents directory; an
// empty directory returns false without calling stat. On success the file system and the player
// (when there is one) both get "<documents>/games/" as their work directory.
bool iOSNativeContext::probeDebugMode(const std::string& documentsDirectory) {
    struct stat info {};
    if (documentsDirectory.empty() || ::stat((documentsDirectory + "/tavix_internal").c_str(), &info) != 0) {
        return false;
    }
    setDebugMode(true);
    setLogLevel(LogDebug);
    FileSystem::shared().setWorkDirectory(documentsDirectory + "/games/");
    if (m_player) {
        m_player->setWorkDirectory(documentsDirectory + "/games/");
    }
    logMessage(LogWarning, "debug mode : true");
    return true;
}

// The debug probe runs first so its log level covers everything after it. The engine and text
// input must exist before init, which installs script classes only when there is an engine and
// calls create on the text input only when it exists. Sensors run on the application's run loop,
// or on the main run loop when there is no application.
void iOSNativeContext::setup(const std::string& documentsDirectory) {
    probeDebugMode(documentsDirectory);
    scriptEngineSlot() = std::make_unique<ScriptEngine>(this);
    m_jsQueue = std::make_shared<oskit::SerialQueue>("com.tavix.jsthread");
    m_textInput = ObjectRef<InputBoxImp>::adopt(new InputBoxImp(this, m_player));
    init();
    oskit::Application* app = oskit::Application::current();
    m_sensors = std::make_unique<Sensors>(app ? app->runLoop() : oskit::RunLoop::main());
}

void iOSNativeContext::init() {
    ScreenMetrics::reset(this);
    // Only 1 and 2 change the run mode. The default 0, or any other value, leaves the mode and
    // state as they are and makes no mini-game roots.
    const int mode = getIntOption("runtime.mode", 0);
    if (mode == 1 || mode == 2) {
        setRunMode(mode);
        setState(RunStateStarting);
        FileRoots::createMiniGameRoots();
    }
    // Every system is constructed before any init call. The network's request cache is given
    // runMode(), so the mode set above must already be in place.
    asyncTaskSlot() = std::make_unique<AsyncTaskSystem>();
    m_imageSystem = std::make_unique<ImageSystem>();
    ImageSystem::setCurrent(m_imageSystem.get());
    m_mediaSystem = std::make_unique<MediaSystem>(this);
    m_touchSystem = std::make_unique<TouchSystem>(*this);
    m_network = std::make_unique<Network>(this, std::make_unique<ResourceRequestCache>(runMode()));
    // createDocument captures the raw Network pointer in its callbacks, so it has to run after
    // m_network is made.
    createDocument();
    asyncTasks()->init();
    createTimers();
    m_imageSystem->init();
    m_mediaSystem->init();
    m_touchSystem->init();
    if (m_textInput) {
        m_textInput->create();
    }
    m_network->init();
    m_imageCache = std::make_unique<ImageCache>(m_glContext.get());
    setStarted(true);
    GLContext::resetDrawCallCounts();
    // Each install call adds script classes before the engine's own init. The createWebGLContext
    // hook is added afterwards, and only when the tavixNative object exists and already has a
    // wrapper.
    if (scriptEngine()) {
        installWebGLClasses();
        installDomClasses();
        installCanvasScriptFunctions();
        installScreenScriptFunctions();
        installSensorScriptFunctions();
        installTextInputClass();
        installWebGLCanvasFactory();
        installImageClass();
        installWebSocketClass();
        installCanvas2d();
        installTextScriptFunctions();
        installScriptRequestFunctions();
        installScriptFileFunctions();
        installImageScriptFunctions();
        installPlayerScriptFunctions();
        installWebStorageFunctions();
        installIndexedDBClass();
        installMediaClasses();
        installFsObject();
        installDisplayList();
        setNativeRendererFactory(OpenGLRenderer::make);
        scriptEngine()->init();
        if (CoreObject* object = tavixNative().get(); object && object->wrapper()) {
            installCreateWebGLContext(object->context(), object->wrapper());
        }
    }
    // The clock and performance timer start only after every system and script class is ready.
    startClock();
    m_performance.start();
    m_splash = std::make_unique<TavixSplash>();
}

// Any earlier document is unloaded first, so at most one exists at a time. Both callbacks hold the
// raw network pointer, which stop and the destructor keep valid by unloading the document before
// resetting m_network.
void iOSNativeContext::createDocument() {
    unloadDocument();
    Network* network = m_network.get();
    // Returns the cached charset for a URL, or an empty string when the network's cache is not a
    // ResourceRequestCache.
    auto charsets = [network](const std::string& url) {
        auto* cache = dynamic_cast<ResourceRequestCache*>(&network->cache());
        return cache ? cache->resources().getCachedCharset(url) : std::string();
    };
    // The game's other files resolve against the start page's folder.
    auto pageArrived = [network](const std::string& url) {
        if (auto* cache = dynamic_cast<ResourceRequestCache*>(&network->cache())) {
            cache->resources().setBaseUrl(url.c_str());
        }
        WebStorage::init(url);
    };
    m_document = ObjectRef<DomParser>::adopt(
        new DomParser(std::make_unique<NetworkDomParserHost>(this, network, charsets, pageArrived)));
    m_domEnvironment = std::make_unique<HostDomEnvironment>();
    // Installs this context's environment as the current one for the DOM code.
    DomEnvironment::setCurrent(m_domEnvironment.get());
}

// Runs safely when nothing is loaded. The environment is cleared as current only if it is still
// this one, and its main canvas is detached before the environment is freed.
void iOSNativeContext::unloadDocument() {
    if (m_document) {
        m_document->unload();
        m_document.reset();
    }
    if (m_domEnvironment) {
        if (DomEnvironment::current() == m_domEnvironment.get()) {
            DomEnvironment::setCurrent(nullptr);
        }
        m_domEnvironment->setMainCanvas(nullptr);
        m_domEnvironment.reset();
    }
}

CoreObject* iOSNativeContext::textInputObject() {
    return m_textInput.get();
}

CoreObject* iOSNativeContext::domParserObject() {
    return m_document.get();
}

// Used by stop. The splash goes first, then the timers, and the script engine last.
void iOSNativeContext::releaseSystems() {
    m_splash.reset();
    releaseTimers();
    if (scriptEngine()) {
        scriptEngine()->destroy();
        scriptEngineSlot().reset();
    }
}

// The document is unloaded before releaseSystems destroys the engine. The network cancels its
// transfers before it is reset. With clearOptions the native options are cleared as well.
void iOSNativeContext::stop(bool clearOptions) {
    setState(RunStateStopped);
    setStarted(false);
    unloadDocument();
    releaseSystems();
    // The edit boxes and the bar leave the screen; no script is left to hear from them.
    m_textInput.reset();
    if (m_network) {
        m_network->cancelAll();
        m_network.reset();
    }
    m_touchSystem.reset();
    m_mediaSystem.reset();
    asyncTaskSlot().reset();
    TavixNative::nrDestroy();
    m_imageCache.reset();
    if (m_shared2d) {
        // The text texture lives in the 2D share group.
        m_shared2d->glContext()->makeCurrent();
    }
    // The font cache is cleared while the shared 2D context is current, and before that context is
    // reset.
    clearFontCache();
    m_shared2d.reset();
    closeLogFile();
    dismissAllAlerts();
    IndexedDB::closeAll();
    WebStorage::shutdown();
    if (ImageSystem::current() == m_imageSystem.get()) {
        ImageSystem::setCurrent(nullptr);
    }
    m_imageSystem.reset();
    if (clearOptions) {
        NativeOptions::clear();
    }
}

// Calls the named method on the tavixNative script object with no arguments.
void iOSNativeContext::callScript(const char* name) {
    CoreObject::callMethod(tavixNative().get(), VariantUndefined, name, 0, nullptr);
}

// The context stops counting as started before anything else is paused. Network and media pause
// before the script hears onPause.
void iOSNativeContext::pause() {
    setStarted(false);
    if (m_network) {
        m_network->pause();
    }
    if (m_mediaSystem) {
        m_mediaSystem->pause();
    }
    callScript("onPause");
    if (m_splash) {
        m_splash->pause();
    }
    // A paused app may be ended without another word: what the game stored goes to the disk now.
    WebStorage::flush();
}

// Mirrors pause: it is started again before network and media resume and the script hears
// onResume.
void iOSNativeContext::resume() {
    setStarted(true);
    if (m_network) {
        m_network->resume();
    }
    if (m_mediaSystem) {
        m_mediaSystem->resume();
    }
    callScript("onResume");
    if (m_splash) {
        m_splash->resume();
    }
    // The time spent paused is not a frame interval.
    m_frameCounter.reset();
    m_presentCounter.reset();
}

// A stopped or paused context leaves the framebuffer binding untouched.
void iOSNativeContext::beginFrame() {
    if (!started()) {
        return;
    }
    // What was drawn since the last present (between frames too) still counts for this frame.
    m_glContext->rebindFramebuffer();
}

void iOSNativeContext::addJSConsoleLog(const std::string& json) {
    if (m_player) {
        m_player->addJSConsoleLog(json);
    }
}

GLContext* iOSNativeContext::mainGLContext() const {
    return m_glContext.get();
}

// Made on the first call and reused afterwards, as a child of the main GL context with the
// shared-2D kind.
Shared2dContext* iOSNativeContext::getShared2dContext() {
    if (!m_shared2d) {
        // On the main platform context: a frame that draws a 2D canvas and shows it does not
        // switch platform contexts, which waits for the driver's thread each time.
        auto child = std::make_unique<GLContext>(m_glContext.get(), GLContext::kKindShared2d,
                                                 GLContext::Platform::Parents);
        m_shared2d = ObjectRef<Shared2dContext>::adopt(new Shared2dContext(std::move(child)));
    }
    return m_shared2d.get();
}

void iOSNativeContext::dispatchTouch(int type, int count, const int64_t ids[], const float xs[],
                                     const float ys[]) {
    NativeContext::dispatchTouch(type, count, ids, xs, ys);
}

// The sizes are ignored; only the player's letterboxing reacts to the rotation.
void iOSNativeContext::applyScreenRotation(int, int) {
    if (m_player) {
        m_player->letterboxToRotatedScreen();
    }
}

void iOSNativeContext::updateFpsBoard() {
    FPSBoardIos::update(*this, m_frameCounter, m_presentCounter);
}

void iOSNativeContext::nativeRenderInitialized() {
    NativeContext::nativeRenderInitialized();
    fpsBoardOnNativeRenderInitialized();
}

void iOSNativeContext::boardLog(int type, const std::string& text) {
    fpsBoardSendFpsLog(text, type);
}

void iOSNativeContext::flushTouchMoves() {
    if (m_touchSystem) {
        m_touchSystem->flushMoves();
    }
}

void iOSNativeContext::updateMedia(float dt) {
    if (m_mediaSystem) {
        m_mediaSystem->update(dt);
    }
}

// The canvas is held by an ObjectRef for the whole call. It is added to the document before its
// rendering context is read. A canvas without a context returns at once.
void iOSNativeContext::presentMainCanvas() {
    if (HTMLCanvasElement* canvas = m_domEnvironment ? m_domEnvironment->mainCanvas() : nullptr) {
        ObjectRef<HTMLCanvasElement> keep(canvas);
        if (!canvas->addedToDocument()) {
            canvas->onAddToDocument();
        }
        CanvasContext* context = canvas->renderingContext();
        if (!context) {
            return;
        }
        if (context->kind() == CanvasContext::Kind2D) {
            // A WebGL main canvas reaches the screen by itself; a 2D one is drawn here, unless
            // neither its picture nor its place changed and nothing else drew on the screen (the
            // splash over it in the frame before included): the window keeps showing it then, and
            // the frame costs no copy and no present.
            context->flush();
            // Holds the canvas context id, its picture version, the screen storage version and
            // nine screen metrics. A new screen storage changes storageVersion and forces a fresh
            // copy, because the new storage's picture is undefined.
            const MainCanvasPicture picture{
                context->id(),
                context->pictureVersion(),
                m_glContext->storageVersion(),
                {static_cast<float>(ScreenMetrics::getPhysicalWidth()),
                 static_cast<float>(ScreenMetrics::getPhysicalHeight()), ScreenMetrics::getCanvasOffsetX(),
                 ScreenMetrics::getCanvasOffsetY(), ScreenMetrics::getCanvasOffsetYFromBottom(),
                 ScreenMetrics::getCanvasStyleWidth(), ScreenMetrics::getCanvasStyleHeight(),
                 static_cast<float>(ScreenMetrics::getWindowInnerWidth()),
                 static_cast<float>(ScreenMetrics::getWindowInnerHeight())}};
            const bool splashOver = m_splash && m_splash->drewLastFrame();
            // For example, suppose the same context and version are shown on the same storage with
            // the same metrics. If nothing else drew and the splash was not drawn last frame, no
            // copy is made. A version of 0 always copies.
            if (picture.version == 0 || !(picture == m_shownMainCanvas) || m_glContext->drew() || splashOver) {
                m_glContext->setTarget(context);
                m_glContext->drawCanvasToScreen(context->surfaceTexture(), true);
                // Recorded only after a copy, so a skipped frame compares against the last picture
                // that was really drawn.
                m_shownMainCanvas = picture;
            }
        }
    }
    m_glContext->endFrame();
}

void iOSNativeContext::drawSplash(float dt) {
    if (m_splash) {
        m_splash->draw(m_glContext.get(), dt);
    }
}

void iOSNativeContext::finishSplash() {
    if (m_splash) {
        m_splash->finish();
    }
}

bool iOSNativeContext::drewToScreen() const {
    return m_glContext->drew();
}

bool iOSNativeContext::screenHasTarget() const {
    return m_glContext->target() != nullptr;
}

}  // namespace tavix
