#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/NativeContext.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/host/FpsCounter.h"
#include "runtime/host/Performance.h"
#include "runtime/host/TouchSystem.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/image/RenderHost.h"

namespace oskit {
class SerialQueue;
}

namespace tavix {

class DomParser;
class HostDomEnvironment;
class ImageCache;
class ImageSystem;
class InputBoxImp;
class MediaSystem;
class Network;
class TavixNativePlayer_ios;
class TavixSplash;
class iOSGLContext;
class Sensors;
class Shared2dContext;

// The native context of one running game on this host: the main GL context of the view, the
// shared 2D context, the start-up logo, the touch system, the network manager over the download
// cache, the document, the image registry and texture cache, and the queue for socket events, on top of the
// core context's task system, timers, script engine and frame step. Host events go to the host through the
// external-interface bridge.
class iOSNativeContext : public NativeContext,
                         public TouchTarget,
                         public ScreenRotationTarget,
                         public RenderHost {
public:
    // Creates the main GL context, which becomes current.
    explicit iOSNativeContext(TavixNativePlayer_ios* player);
    ~iOSNativeContext() override;

    // Debug probe, script engine, socket queue, then init.
    void setup(const std::string& documentsDirectory);
    // True when the debug switch file exists under `documentsDirectory`.
    bool probeDebugMode(const std::string& documentsDirectory);
    void init();
    void stop(bool clearOptions);
    void pause();
    void resume();
    void beginFrame();

    TavixNativePlayer_ios* player() const { return m_player; }
    iOSGLContext* glContext() const { return m_glContext.get(); }
    TouchSystem* touchSystem() const { return m_touchSystem.get(); }
    TavixSplash* splash() const { return m_splash.get(); }
    std::shared_ptr<oskit::SerialQueue> jsQueue() const override { return m_jsQueue; }
    // Made at the end of setup; null before.
    Sensors* sensors() const { return m_sensors.get(); }
    // Made by setup, given its views by init; null once the context stopped.
    InputBoxImp* textInput() const { return m_textInput.get(); }
    CoreObject* textInputObject() override;
    Shared2dContext* getShared2dContext();
    Shared2dContext* shared2dContext() override { return getShared2dContext(); }
    Shared2dContext* shared2dIfAny() const { return m_shared2d.get(); }
    // Ticked by the player: every update that runs, and every presented frame.
    FpsCounter& frameCounter() { return m_frameCounter; }
    FpsCounter& presentCounter() { return m_presentCounter; }
    Performance& performance() { return m_performance; }
    void boardLog(int type, const std::string& text) override;
    // To the player's console view.
    void addJSConsoleLog(const std::string& json) override;
    void nativeRenderInitialized() override;

    Network* network() const override { return m_network.get(); }
    MediaSystem* mediaSystem() const override { return m_mediaSystem.get(); }
    // The document and its loader; null once the context stopped.
    DomParser* domParser() const { return m_document.get(); }
    CoreObject* domParserObject() override;
    ImageSystem* imageSystem() const { return m_imageSystem.get(); }
    ImageCache* imageCache() const override { return m_imageCache.get(); }
    GLContext* mainGLContext() const override;
    void dispatchTouch(int type, int count, const int64_t ids[], const float xs[], const float ys[]) override;
    void applyScreenRotation(int windowInnerWidth, int windowInnerHeight) override;

protected:
    void flushTouchMoves() override;
    void updateFpsBoard() override;
    void updateMedia(float dt) override;
    void presentMainCanvas() override;
    void drawSplash(float dt) override;
    void finishSplash() override;
    bool drewToScreen() const override;
    bool screenHasTarget() const override;

private:
    void releaseSystems();
    void createDocument();
    // The page's nodes and wrappers go while the engine that holds the wrappers still exists.
    void unloadDocument();
    void callScript(const char* name);

    TavixNativePlayer_ios* m_player;
    // Shared with the socket clients, which post to it until their connections end.
    std::shared_ptr<oskit::SerialQueue> m_jsQueue;
    std::unique_ptr<Sensors> m_sensors;
    ObjectRef<InputBoxImp> m_textInput;
    std::unique_ptr<iOSGLContext> m_glContext;
    std::unique_ptr<TouchSystem> m_touchSystem;
    std::unique_ptr<Network> m_network;
    ObjectRef<DomParser> m_document;
    std::unique_ptr<HostDomEnvironment> m_domEnvironment;
    std::unique_ptr<ImageSystem> m_imageSystem;
    std::unique_ptr<MediaSystem> m_mediaSystem;
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<TavixSplash> m_splash;
    ObjectRef<CoreObject> m_mainCanvas;
    // What the screen got from a 2D main canvas last: a frame that changes none of it copies
    // nothing, and presents nothing unless something else drew.
    struct MainCanvasPicture {
        int context = -1;
        std::uint64_t version = 0;
        std::uint64_t screenStorage = 0;
        std::array<float, 9> place{};  // the screen metrics the copy is placed by
        bool operator==(const MainCanvasPicture&) const = default;
    };
    MainCanvasPicture m_shownMainCanvas;
    ObjectRef<Shared2dContext> m_shared2d;
    FpsCounter m_frameCounter;
    FpsCounter m_presentCounter;
    Performance m_performance;
};

}  // namespace tavix
