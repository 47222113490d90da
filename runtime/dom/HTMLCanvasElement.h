#pragma once

#include "runtime/core/CanvasContext.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/dom/HTMLElement.h"

#include <cstdint>
#include <string>

namespace tavix {

// A canvas element (script class `HTMLCanvasElement`): its size, whether it is the main canvas
// drawn to the screen, and its one rendering context. Canvases of `tavix_native.createCanvas`
// have no document and no node.
class HTMLCanvasElement : public HTMLElement {
public:
    // Makes a rendering context for the canvas, with one reference for the caller; null when it
    // cannot. The 2D and WebGL layers install theirs.
    using ContextFactory = CanvasContext* (*)(HTMLCanvasElement* canvas, int attributeBits);
    // A fully transparent PNG data URL of the size, for toDataURL without a context.
    using BlankImageEncoder = std::string (*)(int width, int height);

    HTMLCanvasElement(DomParser* document, DomNode* node);
    ~HTMLCanvasElement() override;

    // `tavix_native.createCanvas`; one reference for the caller. A main canvas replaces the
    // environment's main canvas.
    static HTMLCanvasElement* create(bool main);
    static void setContextFactory(int kind, ContextFactory factory);
    static void setBlankImageEncoder(BlankImageEncoder encoder);
    // A canvas and its context hold each other; context stop breaks every such pair.
    static void releaseAllContexts();

    void onAddToDocument() override;
    // The canvas now lies in the page's tree (an insert put it or an ancestor there): it becomes
    // the main canvas when there is none. True when there was none.
    bool joinedDocument() { return tryBecomeMainCanvas(); }
    // The context of `kind` (CanvasContext::Kind), made on first use; null when the canvas has a
    // context of the other kind or none can be made. Borrowed.
    CanvasContext* getContext(int kind, int attributeBits);
    CanvasContext* renderingContext() const { return m_context.get(); }
    void releaseContext();

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Negative values and the current value are ignored.
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    bool isMain() const { return m_isMain; }
    void setIsMain(bool value) { m_isMain = value; }
    bool addedToDocument() const { return m_addedToDocument; }
    // "image/jpeg" gives a JPEG of `quality` (0..1); any other type a PNG, as browsers do.
    std::string toDataURL(const std::string& type = "image/png", double quality = 0);

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }

private:
    // Becomes the main canvas when there is none and the display list has not taken the screen;
    // a size the script gave the canvas before then reaches the screen metrics now, as it would
    // have had the canvas been the main one already, and a context made before now takes the
    // screen. The wrapper's script method "onBecomeMain" hears of it.
    bool tryBecomeMainCanvas();
    void becomeMain();
    bool insideDocument() const;
    static void contextGone(CoreObject* canvas, CanvasContext* context);

    bool m_isMain = false;
    bool m_addedToDocument = false;
    int32_t m_width = 300;
    int32_t m_height = 150;
    bool m_widthSet = false;
    bool m_heightSet = false;
    ObjectRef<CanvasContext> m_context;
};

}  // namespace tavix
