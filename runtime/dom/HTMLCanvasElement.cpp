#include "runtime/dom/HTMLCanvasElement.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/dom/DomEnvironment.h"
#include "runtime/dom/DomNode.h"
#include "runtime/dom/DomParser.h"

#include <set>
#include <vector>

namespace tavix {

namespace {

HTMLCanvasElement::ContextFactory g_factories[2] = {nullptr, nullptr};
HTMLCanvasElement::BlankImageEncoder g_blankEncoder = nullptr;

std::set<HTMLCanvasElement*>& liveCanvases() {
    static std::set<HTMLCanvasElement*> canvases;
    return canvases;
}

JSValueRef getWidth(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    auto* self = privateObject<HTMLCanvasElement>(thisObject);
    return self ? makeJsNumber(context, self->width()) : makeJsUndefined(context);
}

JSValueRef getHeight(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    auto* self = privateObject<HTMLCanvasElement>(thisObject);
    return self ? makeJsNumber(context, self->height()) : makeJsUndefined(context);
}

bool setWidth(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef value, JSValueRef*) {
    auto* self = privateObject<HTMLCanvasElement>(thisObject);
    if (!self) {
        return false;
    }
    self->setWidth(jsValueToInt32(ScriptValue{context, value}));
    return true;
}

bool setHeight(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef value, JSValueRef*) {
    auto* self = privateObject<HTMLCanvasElement>(thisObject);
    if (!self) {
        return false;
    }
    self->setHeight(jsValueToInt32(ScriptValue{context, value}));
    return true;
}

JSValueRef jsToDataURL(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                       const JSValueRef argv[], JSValueRef*) {
    auto* self = privateObject<HTMLCanvasElement>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    std::string type = "image/png";
    double quality = 0;
    if (argc > 0 && JSValueIsString(context, argv[0])) {
        type = jsValueToStdString(ScriptValue{context, argv[0]});
    }
    if (argc > 1 && JSValueIsNumber(context, argv[1])) {
        quality = JSValueToNumber(context, argv[1], nullptr);
    }
    std::string url = self->toDataURL(type, quality);
    return makeJsStringValue(context, url.c_str(), static_cast<long>(url.size()));
}

constexpr JSStaticValue kValues[] = {
    {"width", getWidth, setWidth, kJSPropertyAttributeDontDelete},
    {"height", getHeight, setHeight, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, nullptr, 0},
};

constexpr JSStaticFunction kCanvasFunctions[] = {
    {"toDataURL", jsToDataURL, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, 0},
};

}  // namespace

HTMLCanvasElement::HTMLCanvasElement(DomParser* document, DomNode* node) : HTMLElement(document, node) {
    liveCanvases().insert(this);
    CanvasContext::setCanvasDetachHook(contextGone);
}

HTMLCanvasElement::~HTMLCanvasElement() {
    liveCanvases().erase(this);
}

HTMLCanvasElement* HTMLCanvasElement::create(bool main) {
    auto* canvas = new HTMLCanvasElement(nullptr, nullptr);
    DomEnvironment* environment = DomEnvironment::current();
    if (main && environment) {
        if (HTMLCanvasElement* previous = environment->mainCanvas()) {
            previous->setIsMain(false);
        }
        canvas->m_addedToDocument = true;
        canvas->becomeMain();
    }
    return canvas;
}

void HTMLCanvasElement::setContextFactory(int kind, ContextFactory factory) {
    if (kind == CanvasContext::Kind2D || kind == CanvasContext::KindWebGL) {
        g_factories[kind] = factory;
    }
}

void HTMLCanvasElement::setBlankImageEncoder(BlankImageEncoder encoder) {
    g_blankEncoder = encoder;
}

void HTMLCanvasElement::releaseAllContexts() {
    // Releasing a context may free its canvas, so work on a copy.
    std::vector<HTMLCanvasElement*> canvases(liveCanvases().begin(), liveCanvases().end());
    for (HTMLCanvasElement* canvas : canvases) {
        if (liveCanvases().count(canvas)) {
            canvas->releaseContext();
        }
    }
}

void HTMLCanvasElement::releaseContext() {
    m_context.reset();
}

void HTMLCanvasElement::contextGone(CoreObject* canvas, CanvasContext* context) {
    auto* element = dynamic_cast<HTMLCanvasElement*>(canvas);
    if (element && element->m_context.get() == context) {
        // The context is being destroyed already; its reference must not be released again.
        element->m_context.leak();
    }
}

bool HTMLCanvasElement::tryBecomeMainCanvas() {
    DomEnvironment* environment = DomEnvironment::current();
    if (!environment || environment->mainCanvas()) {
        return false;
    }
    if (!environment->nativeRenderStarted()) {
        becomeMain();
    }
    return true;
}

void HTMLCanvasElement::becomeMain() {
    DomEnvironment* environment = DomEnvironment::current();
    if (!environment) {
        return;
    }
    m_isMain = true;
    environment->setMainCanvas(this);
    // The screen drops an earlier main canvas's size for this one's. The initial 300 x 150 is not
    // reported as a size the game gave: the first size the game sets is what the style follows
    // when the game gives none.
    environment->setCanvasStartSize(m_width, m_height);
    if (m_widthSet) {
        environment->setCanvasWidth(m_width);
    }
    if (m_heightSet) {
        environment->setCanvasHeight(m_height);
    }
    if (m_context) {
        m_context->canvasBecameMain();
    }
    CoreObject::callMethod(this, VariantUndefined, "onBecomeMain", 0, nullptr);
}

bool HTMLCanvasElement::insideDocument() const {
    DomNode* root = document() && document()->loader() ? document()->loader()->rootElement() : nullptr;
    return root && node() && root->isInclusiveAncestorOf(node());
}

void HTMLCanvasElement::onAddToDocument() {
    CoreObject::callMethod(this, VariantUndefined, "onAddToDocument", 0, nullptr);
    // Whether it becomes the main canvas depends on where it went: only a canvas that joins the
    // page may (DomParser::insertChild), so a throw-away canvas in a detached box never takes the
    // screen from the page's own.
    m_addedToDocument = true;
}

CanvasContext* HTMLCanvasElement::getContext(int kind, int attributeBits) {
    if (!m_addedToDocument && insideDocument()) {
        tryBecomeMainCanvas();
    }
    if (m_context) {
        return m_context->kind() == kind ? m_context.get() : nullptr;
    }
    if (kind != CanvasContext::Kind2D && kind != CanvasContext::KindWebGL) {
        return nullptr;
    }
    ContextFactory factory = g_factories[kind];
    m_context = ObjectRef<CanvasContext>::adopt(factory ? factory(this, attributeBits) : nullptr);
    return m_context.get();
}

void HTMLCanvasElement::setWidth(int32_t width) {
    if (width < 0) {
        return;
    }
    // Setting the size it already has is still a size the game gave: a canvas made 150 high
    // must tell the screen so, as one made 480 high does.
    const bool changed = width != m_width;
    m_width = width;
    m_widthSet = true;
    DomEnvironment* environment = DomEnvironment::current();
    if (m_isMain && environment) {
        environment->setCanvasWidth(width);
    }
    if (changed && m_context) {
        m_context->resize(m_width, m_height);
    }
}

void HTMLCanvasElement::setHeight(int32_t height) {
    if (height < 0) {
        return;
    }
    // Setting the size it already has is still a size the game gave: a canvas made 150 high
    // must tell the screen so, as one made 480 high does.
    const bool changed = height != m_height;
    m_height = height;
    m_heightSet = true;
    DomEnvironment* environment = DomEnvironment::current();
    if (m_isMain && environment) {
        environment->setCanvasHeight(height);
    }
    if (changed && m_context) {
        m_context->resize(m_width, m_height);
    }
}

std::string HTMLCanvasElement::toDataURL(const std::string& type, double quality) {
    if (m_context) {
        return m_context->toDataURL(type == "image/jpeg", quality);
    }
    return g_blankEncoder ? g_blankEncoder(m_width, m_height) : std::string("data:,");
}

JSClassRef HTMLCanvasElement::scriptClass() {
    static JSClassRef jsClass =
        makeScriptClass("HTMLCanvasElement", kValues, kCanvasFunctions, HTMLElement::scriptClass());
    return jsClass;
}

void HTMLCanvasElement::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "HTMLCanvasElement", throwNotConstructor);
}

}  // namespace tavix
