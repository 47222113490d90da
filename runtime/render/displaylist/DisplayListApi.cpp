/*
 * Native entry points the script calls to drive rendering. They create and destroy the display
 * list and renderer, apply a frame's command buffer, render the root or one node, convert points
 * and measure text. The list and renderer live in one function-local NativeRenderState: nrInit
 * makes them and nrDestroy drops them. A resize that arrives before the renderer is held, then
 * applied when nrInit makes one. The renderer comes from the factory given to
 * setNativeRendererFactory; without one, frames draw nothing.
 */
#include "runtime/render/displaylist/DisplayListApi.h"

#include "oskit/foundation/DecimalText.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/dom/DomEnvironment.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayNode.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/NativeRenderer.h"
#include "runtime/render/displaylist/TextNode.h"
#include "runtime/render/gl/ScreenMetrics.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace tavix {

namespace {

NativeRendererFactory g_rendererFactory = nullptr;

struct NativeRenderState {
    std::unique_ptr<DisplayList> list;
    std::unique_ptr<NativeRenderer> renderer;
    // A size that arrived before there was a renderer.
    bool hasPendingSize = false;
    float pendingWidth = 0;
    float pendingHeight = 0;
};

NativeRenderState& state() {
    // Constructed on first use.
    static NativeRenderState instance;
    return instance;
}

// Truncated toward zero, saturating at the int range (a script can send any size).
int truncatedSize(float value) {
    // The negated test also catches NaN, which gives 0; values at or below -2^31 give INT32_MIN.
    // 3.9 gives 3, -3.9 gives -3, 1e10 gives INT32_MAX.
    if (!(value > -2147483648.0f)) {
        return value < 0 ? INT32_MIN : 0;
    }
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    return static_cast<int>(value);
}

// "x,y" with six decimals and '.' whatever LC_NUMERIC says: the game splits it at the comma.
std::string formatPoint(float x, float y) {
    return oskit::formatFixed(x) + "," + oskit::formatFixed(y);
}

// One frame into whatever target is bound. Without a renderer nothing is recorded, so what the
// frame released can go at once.
void renderFrame(DisplayNode& node, const Matrix& matrix) {
    NativeRenderState& s = state();
    if (!s.renderer) {
        // Without a renderer, releases would otherwise wait for a flush that never comes.
        s.list->releaseQueue().flush();
        return;
    }
    s.renderer->begin();
    s.renderer->clear();
    s.renderer->render(node, matrix);
    s.renderer->flush();
}

TextNode* liveTextNode(int32_t id) {
    DisplayNode* node = DisplayTables::node(id);
    // Null unless the id names a live text node.
    return node && node->renderKind() == RenderKindText ? static_cast<TextNode*>(node) : nullptr;
}

float textMeasure(int32_t id, const char* name, float (*measure)(TextNode&)) {
    // -1 both without a list and when the id is not a live text node.
    if (!state().list) {
        logMessage(LogWarning, "%s no displaylist!", name);
        return -1;
    }
    TextNode* node = liveTextNode(id);
    return node ? measure(*node) : -1;
}

}  // namespace

void setNativeRendererFactory(NativeRendererFactory factory) {
    g_rendererFactory = factory;
}

NativeRendererFactory nativeRendererFactory() {
    return g_rendererFactory;
}

namespace TavixNative {

DisplayList* displayList() {
    return state().list.get();
}

NativeRenderer* renderer() {
    return state().renderer.get();
}

// A second call keeps the list it made: replacing it would take the game's bitmap data away.
void nrInit() {
    NativeRenderState& s = state();
    if (!s.list) {
        // The list is made current before the factory receives it.
        s.list = std::make_unique<DisplayList>();
        DisplayList::setCurrent(s.list.get());
        if (g_rendererFactory) {
            s.renderer = g_rendererFactory(*s.list);
        }
        if (s.renderer) {
            s.renderer->init();
            if (s.hasPendingSize) {
                s.renderer->resize(s.pendingWidth, s.pendingHeight);
            }
        }
        s.hasPendingSize = false;
    }
    // These notifications run on every call, repeats included.
    if (NativeContext* context = NativeContext::current()) {
        context->nativeRenderInitialized();
    }
    if (DomEnvironment* environment = DomEnvironment::current()) {
        environment->setNativeRenderStarted(true);
    }
}

void nrSetRenderMode(int32_t) {}

void nrResize(float width, float height) {
    // The size is scaled by the screen factors first: scale 2 and width 360.5 give 721, stored as
    // canvas width 721 and passed to the renderer as a float.
    const float w = ScreenMetrics::getNrScaleX() * width;
    const float h = ScreenMetrics::getNrScaleY() * height;
    ScreenMetrics::setCanvasWidth(truncatedSize(w));
    ScreenMetrics::setCanvasHeight(truncatedSize(h));
    NativeRenderState& s = state();
    if (s.renderer) {
        s.renderer->resize(w, h);
        return;
    }
    // Only the latest size is kept until nrInit.
    s.hasPendingSize = true;
    s.pendingWidth = w;
    s.pendingHeight = h;
}

void nrUpdate(const ScriptBufferReader& buffer) {
    if (DisplayList* list = displayList()) {
        list->execute(buffer);
    }
}

void nrUpdateCallbackList(float elapsedMs) {
    DisplayTables::runFrameCallbacks(elapsedMs);
}

void customRender() {
    DisplayList* list = displayList();
    DisplayNode* root = list ? list->root() : nullptr;
    if (!root) {
        logMessage(LogError, "%s render root is nullptr", "customRender");
        return;
    }
    // The root is drawn with a scale-only matrix built from the screen factors.
    renderFrame(*root, Matrix{ScreenMetrics::getNrScaleX(), 0, 0, ScreenMetrics::getNrScaleY(), 0, 0});
}

void nrRenderDisplayObject(int32_t id, float scale, bool useOffset, float x, float y) {
    DisplayNode* node = DisplayTables::node(id);
    if (!node || !displayList()) {
        return;
    }
    Matrix matrix{scale, 0, 0, scale, 0, 0};
    if (useOffset) {
        // Moves the point (x, y) to the origin after scaling: scale 2 and x 10 give tx -20.
        matrix.tx = -x * scale;
        matrix.ty = -y * scale;
    } else {
        Rect bounds;
        node->measureBounds(bounds);
    }
    renderFrame(*node, matrix);
}

void nrRenderDisplayObject2(int32_t id, float x, float y) {
    DisplayNode* node = DisplayTables::node(id);
    if (node && displayList()) {
        renderFrame(*node, Matrix{1, 0, 0, 1, x, y});
    }
}

void nrSendTextFieldData() {
    logMessage(LogError, "%s DEPRECATE TEXTFIELD INTERFACE !! ", "sendTextFieldData");
}

std::string nrLocalToGlobal(int32_t id, float x, float y) {
    DisplayNode* node = DisplayTables::node(id);
    if (!node) {
        // An unknown id gives "0,0".
        return "0,0";
    }
    const Matrix& m = node->getConcatenatedMatrix();
    // Maps the point through the concatenated matrix as a*x + c*y + tx and b*x + d*y + ty: a = d =
    // 2 and tx = 5 map (3, 4) to "11.000000,8.000000".
    return formatPoint(m.tx + m.a * x + m.c * y, m.ty + m.b * x + m.d * y);
}

std::string nrGlobalToLocal(int32_t id, float x, float y) {
    DisplayNode* node = DisplayTables::node(id);
    if (!node) {
        return "0,0";
    }
    float localX = 0;
    float localY = 0;
    node->globalToLocal(x, y, localX, localY);
    return formatPoint(localX, localY);
}

void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out, size_t length) {
    if (NativeRenderer* current = renderer()) {
        // Without a renderer, `out` is left as it was.
        current->getPixels(x, y, width, height, out, length);
    }
}

void nrActiveBuffer(int32_t id, int32_t width, int32_t height) {
    if (NativeRenderer* current = renderer()) {
        current->activeBuffer(id, width, height);
    }
}

void nrSetCustomFont(const std::string& name, const std::string& path) {
    DisplayTables::setCustomFont(name, path);
}

float getTextFieldWidth(int32_t id) {
    return textMeasure(id, "getTextFieldWidth", [](TextNode& node) { return node.width(); });
}

float getTextFieldHeight(int32_t id) {
    return textMeasure(id, "getTextFieldHeight", [](TextNode& node) { return node.height(); });
}

float getTextWidth(int32_t id) {
    return textMeasure(id, "getTextWidth", [](TextNode& node) { return node.textWidth(); });
}

float getTextHeight(int32_t id) {
    return textMeasure(id, "getTextHeight", [](TextNode& node) { return node.textHeight(); });
}

// The renderer goes first: its flush may still run the list's release queue.
void nrDestroy() {
    NativeRenderState& s = state();
    // The current pointer is cleared only when it names this list, before the list is destroyed.
    DisplayTables::clearCustomFonts();
    s.renderer.reset();
    if (DisplayList::current() == s.list.get()) {
        DisplayList::setCurrent(nullptr);
    }
    s.list.reset();
    // A later nrResize before nrInit is held again.
    s.hasPendingSize = false;
}

}  // namespace TavixNative

}  // namespace tavix
