/*
 * Exposes Canvas2dContext to script as CanvasRenderingContext2D through one static table of named
 * functions. Plain calls go through the generic method<> wrapper. Hand-written adapters cover
 * calls that branch on argument count, write results into caller-owned typed arrays, or read path
 * and pixel buffers. Each adapter finds the native context behind the this object, does nothing
 * when there is none, and returns undefined unless it has a number to give. The class is made once
 * and published under its name with a constructor that throws, and installCanvas2d registers it
 * together with the 2D context factory and batch commands.
 */
#include "runtime/render/canvas2d/Canvas2dScriptClass.h"

#include <cstring>
#include <type_traits>

#include "runtime/core/ScriptClassList.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/canvas2d/Canvas2dBatchCommands.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/canvas2d/Canvas2dPathWords.h"
#include "runtime/render/canvas2d/PathWordBuffers.h"
#include "runtime/render/webgl/WebGLBindingArgs.h"

namespace tavix {

namespace {

using webglbinding::method;
using C = Canvas2dContext;

// Arguments of value types only: a converter's reference result would outlive the converter.
template <class T>
T arg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    static_assert(!std::is_reference_v<T>, "read text with text()");
    return webglbinding::ArgConverter<T>(scriptArg(context, argc, argv, index)).get();
}

// Copies the converter's string out before the converter is destroyed at the end of the statement,
// which arg<T> cannot do for reference types.
std::string text(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    return webglbinding::ArgConverter<const std::string&>(scriptArg(context, argc, argv, index)).get();
}

// Every coordinate the adapters read is narrowed to float here.
float number(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    return arg<float>(context, argc, argv, index);
}

// drawImage and drawCanvas take their source, then 2, 4 or 8 numbers; other counts do nothing.
template <class Source>
void drawForms(JSContextRef context, size_t argc, const JSValueRef argv[], Source* source,
               void (C::*two)(Source*, float, float), void (C::*four)(Source*, float, float, float, float),
               void (C::*eight)(Source*, float, float, float, float, float, float, float, float), C* self) {
    // All eight numbers are read whatever argc is, starting after the source argument, and the
    // form is chosen afterwards.
    float n[8];
    for (size_t i = 0; i < 8; ++i) {
        n[i] = number(context, argc, argv, i + 1);
    }
    // argc counts the source too. drawImage(img, 10, 20) has argc 3 and takes the two-number form;
    // argc 4, 6 or 7 draws nothing.
    if (argc == 3) {
        (self->*two)(source, n[0], n[1]);
    } else if (argc == 5) {
        (self->*four)(source, n[0], n[1], n[2], n[3]);
    } else if (argc == 9) {
        (self->*eight)(source, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    }
}

JSValueRef jsDrawImage(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                       const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        // The same name is passed three times, and each parameter's pointer-to-member type picks
        // the matching drawImage overload.
        drawForms<Image>(context, argc, argv, arg<Image*>(context, argc, argv, 0), &C::drawImage,
                         &C::drawImage, &C::drawImage, self);
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsDrawCanvas(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                        const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        drawForms<HTMLCanvasElement>(context, argc, argv, arg<HTMLCanvasElement*>(context, argc, argv, 0),
                                     &C::drawCanvas, &C::drawCanvas, &C::drawCanvas, self);
    }
    return JSValueMakeUndefined(context);
}

// One argument: a packed colour; two: a gradient kind and its buffer.
template <void (C::*Colour)(uint32_t), void (C::*Gradient)(int32_t, const uint8_t*, size_t)>
JSValueRef jsSetStyle(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                      const JSValueRef argv[], JSValueRef*) {
    // A template, so fill and stroke share one adapter that differs only in the two member
    // pointers.
    C* self = privateObject<C>(thisObject);
    if (!self) {
        return JSValueMakeUndefined(context);
    }
    if (argc == 1) {
        (self->*Colour)(arg<uint32_t>(context, argc, argv, 0));
    } else if (argc == 2) {
        // The kind is read before the buffer. A second argument with no data makes the call do
        // nothing, and the style is left unchanged.
        const int32_t kind = arg<int32_t>(context, argc, argv, 0);
        TypedArrayArg buffer(scriptArg(context, argc, argv, 1));
        if (buffer.hasData()) {
            (self->*Gradient)(kind, static_cast<const uint8_t*>(buffer.data()), buffer.byteLength());
        }
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsArc(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                 const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        // The direction flag is script argument 5 but the context's first parameter, the same
        // order runPathWords uses for codes 8 and 9.
        self->arc(arg<bool>(context, argc, argv, 5), number(context, argc, argv, 0),
                  number(context, argc, argv, 1), number(context, argc, argv, 2),
                  number(context, argc, argv, 3), number(context, argc, argv, 4));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsSetFontInfo(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                         const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        // Script passes the number first and the two flags after it; the context takes the flags
        // first.
        self->setFontInfo(arg<bool>(context, argc, argv, 1), arg<bool>(context, argc, argv, 2),
                          number(context, argc, argv, 0));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsGetTextWidth(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    C* self = privateObject<C>(thisObject);
    if (!self) {
        return JSValueMakeUndefined(context);
    }
    // Returns the width as a script number.
    return makeJsNumber(context, self->measureText(text(context, argc, argv, 0)));
}

// (text, Float64Array of 10): the array receives the width, the inked box's left, right, ascent and
// descent, the font's ascent and descent, and the alphabetic, hanging and ideographic baselines.
JSValueRef jsMeasureText(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                         const JSValueRef argv[], JSValueRef*) {
    C* self = privateObject<C>(thisObject);
    if (!self) {
        return JSValueMakeUndefined(context);
    }
    // The text first: converting it can run script that shrinks the buffer under the array.
    const std::string measured = text(context, argc, argv, 0);
    TypedArrayOutArg out(scriptArg(context, argc, argv, 1));
    // An array shorter than ten doubles gets nothing written, and the call still returns
    // undefined.
    if (!out.hasData() || out.byteLength() < 10 * sizeof(double)) {
        return JSValueMakeUndefined(context);
    }
    const TextMeasure m = self->measureTextBox(measured);
    const double values[10] = {m.width,      m.inkLeft,     m.inkRight,   m.inkAscent, m.inkDescent,
                               m.fontAscent, m.fontDescent, m.alphabetic, m.hanging,   m.ideographic};
    // Writes 80 bytes of doubles, in the order the comment above lists.
    std::memcpy(out.data(), values, sizeof values);
    return JSValueMakeUndefined(context);
}

// (Float64Array of 6): the array receives the current transform's a, b, c, d, e and f.
JSValueRef jsGetTransform(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    C* self = privateObject<C>(thisObject);
    TypedArrayOutArg out(scriptArg(context, argc, argv, 0));
    if (self && out.hasData() && out.byteLength() >= 6 * sizeof(double)) {
        // The doubles come straight from the state's matrix, with no narrowing to float.
        const PreciseTransform2D& m = self->state().matrix;
        const double values[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
        std::memcpy(out.data(), values, sizeof values);
    }
    return JSValueMakeUndefined(context);
}

// (x, y, w, h, bytes): the array receives w x h RGBA pixels, top row first.
JSValueRef jsGetImageData(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        // The numbers first: converting them can run script that shrinks the buffer under the array.
        int32_t n[4];
        for (size_t i = 0; i < 4; ++i) {
            // Script arguments 0 to 3 are x, y, w and h; the array is argument 4.
            n[i] = arg<int32_t>(context, argc, argv, i);
        }
        TypedArrayOutArg out(scriptArg(context, argc, argv, 4));
        if (out.hasData()) {
            // readPixels checks the length before writing. An array shorter than w*h*4 is left
            // untouched, and the failure is not reported to script.
            self->readPixels(n[0], n[1], n[2], n[3], static_cast<uint8_t*>(out.data()), out.byteLength());
        }
    }
    return JSValueMakeUndefined(context);
}

// (bytes, width, height, srcOffsetX, srcOffsetY, destX, destY, destW, destH).
JSValueRef jsPutImageData(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        // The numbers first: converting them can run script that shrinks the buffer under the bytes.
        int32_t n[8];
        for (size_t i = 0; i < 8; ++i) {
            // Script arguments 1 to 8; the bytes are argument 0.
            n[i] = arg<int32_t>(context, argc, argv, i + 1);
        }
        TypedArrayArg bytes(scriptArg(context, argc, argv, 0));
        if (bytes.hasData()) {
            self->putImageData(static_cast<const uint8_t*>(bytes.data()), bytes.byteLength(), n[0], n[1],
                               n[2], n[3], n[4], n[5], n[6], n[7]);
        }
    }
    return JSValueMakeUndefined(context);
}

// (segments, words, then): a Float64Array of path segments as script gathers them, the words of it
// to run, and what runs after them (PathThen).
JSValueRef jsRunPath(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                     const JSValueRef argv[], JSValueRef*) {
    if (C* self = privateObject<C>(thisObject)) {
        // The numbers first: converting them can run script that shrinks the buffer under the words.
        const int32_t count = arg<int32_t>(context, argc, argv, 1);
        const int32_t then = arg<int32_t>(context, argc, argv, 2);
        ScriptBufferReader words;
        // A buffer made by nativeMakePathBuffer is found directly. Any other argument goes through
        // ByteView, and only a Float64Array supplies its data; other types give a reader with no
        // data.
        if (argc < 1 || !findPathWordBuffer(argv[0], words)) {
            const ByteView view = arg<ByteView>(context, argc, argv, 0);
            words = ScriptBufferReader(view.type == kJSTypedArrayTypeFloat64Array ? view.data : nullptr,
                                       view.byteLength);
        }
        runPathWords(*self, words, count,
                     then >= 1 && then <= 5 ? static_cast<PathThen>(then) : PathThen::Nothing);
    }
    return JSValueMakeUndefined(context);
}

// (words): a Float64Array of that many words that nativeRunPath reads without engine calls.
JSValueRef jsMakePathBuffer(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef*) {
    // The size is converted as uint32. A null result from makePathWordBuffer reaches script as
    // undefined.
    JSObjectRef array = makePathWordBuffer(context, arg<uint32_t>(context, argc, argv, 0));
    return array ? array : JSValueMakeUndefined(context);
}

constexpr JSPropertyAttributes kNone = kJSPropertyAttributeNone;

// Script-visible names paired with their handlers; the entry with null name and function ends the
// table.
constexpr JSStaticFunction kFunctions[] = {
    {"scale", method<&C::scale>, kNone},
    {"rotate", method<&C::rotate>, kNone},
    {"translate", method<&C::translate>, kNone},
    {"transform", method<&C::transform>, kNone},
    {"setTransform", method<&C::setTransform>, kNone},
    {"save", method<&C::save>, kNone},
    {"restore", method<&C::restore>, kNone},
    {"nativeDrawImage", jsDrawImage, kNone},
    {"nativeDrawCanvas", jsDrawCanvas, kNone},
    {"nativeSetComposite", method<&C::setCompositeOperation>, kNone},
    {"nativeSetGlobalAlpha", method<&C::setGlobalAlpha>, kNone},
    {"nativeSetFillStyle", jsSetStyle<&C::setFillColor, &C::setFillGradient>, kNone},
    {"nativeSetLineWidth", method<&C::setLineWidth>, kNone},
    {"nativeSetLineCap", method<&C::setLineCap>, kNone},
    {"nativeSetStrokeStyle", jsSetStyle<&C::setStrokeColor, &C::setStrokeGradient>, kNone},
    {"nativeSetFontInfo", jsSetFontInfo, kNone},
    {"clearRect", method<&C::clearRect>, kNone},
    {"beginPath", method<&C::beginPath>, kNone},
    {"closePath", method<&C::closePath>, kNone},
    {"clip", method<&C::clip>, kNone},
    {"fill", method<&C::fill>, kNone},
    {"nativeFillEvenOdd", method<&C::fillEvenOdd>, kNone},
    {"nativeClipEvenOdd", method<&C::clipEvenOdd>, kNone},
    {"fillRect", method<&C::fillRect>, kNone},
    {"stroke", method<&C::stroke>, kNone},
    {"rect", method<&C::rect>, kNone},
    {"moveTo", method<&C::moveTo>, kNone},
    {"lineTo", method<&C::lineTo>, kNone},
    {"quadraticCurveTo", method<&C::quadraticCurveTo>, kNone},
    {"bezierCurveTo", method<&C::bezierCurveTo>, kNone},
    {"nativeArc", jsArc, kNone},
    {"nativeSetFontPath", method<&C::setFontPath>, kNone},
    {"nativeGetTextWidth", jsGetTextWidth, kNone},
    {"nativeMeasureText", jsMeasureText, kNone},
    {"nativeSetTextBaseline", method<&C::setTextBaseline>, kNone},
    {"nativeSetTextAlign", method<&C::setTextAlign>, kNone},
    {"strokeText", method<&C::strokeText>, kNone},
    {"fillText", method<&C::fillText>, kNone},
    {"nativeGetImageData", jsGetImageData, kNone},
    {"nativeGetTransform", jsGetTransform, kNone},
    {"nativePutImageData", jsPutImageData, kNone},
    {"toTempFilePathSync", method<&C::toTempFilePath>, kNone},
    // What the renderer can do beyond the table: joins, miter limits, reset and strokeRect.
    {"nativeSetLineJoin", method<&C::setLineJoin>, kNone},
    {"nativeSetMiterLimit", method<&C::setMiterLimit>, kNone},
    {"nativeSetImageSmoothing", method<&C::setImageSmoothing>, kNone},
    {"reset", method<&C::reset>, kNone},
    {"strokeRect", method<&C::strokeRect>, kNone},
    {"nativeRunPath", jsRunPath, kNone},
    {"nativeMakePathBuffer", jsMakePathBuffer, kNone},
    {"nativeIsPointInPath", method<&C::isPointInPath>, kNone},
    {"nativeIsPointInStroke", method<&C::isPointInStroke>, kNone},
    {"nativeSetPathAside", method<&C::setPathAside>, kNone},
    {"nativeBringPathBack", method<&C::bringPathBack>, kNone},
    {nullptr, nullptr, 0},
};

// The int parameter is not used. Each new context calls placeTextAsBrowsers before it is handed
// back.
CanvasContext* makeCanvas2dContext(HTMLCanvasElement* canvas, int) {
    auto* context = new Canvas2dContext(canvas);
    context->placeTextAsBrowsers();
    return context;
}

}  // namespace

JSClassRef canvas2dScriptClass() {
    // A function-local static, so the class is built on the first call and every later caller
    // shares it.
    static JSClassRef jsClass = makeScriptClass("CanvasRenderingContext2D", nullptr, kFunctions);
    return jsClass;
}

void publishCanvas2dClass(JSContextRef context, JSObjectRef target) {
    // throwNotConstructor is passed as the constructor, so the name is visible to script and new
    // on it throws.
    registerClass(context, target, canvas2dScriptClass(), "CanvasRenderingContext2D", throwNotConstructor);
}

void Canvas2dContext::createJSObject(JSContextRef context) {
    // Every 2D context's wrapper uses the one shared class from canvas2dScriptClass.
    makeWrapper(context, canvas2dScriptClass(), this);
}

void installCanvas2d() {
    // Publishing is keyed by the class name. Context kind 2D is mapped to makeCanvas2dContext, and
    // the batch commands are installed with the rest.
    setScriptClassPublisher("CanvasRenderingContext2D", publishCanvas2dClass);
    HTMLCanvasElement::setContextFactory(CanvasContext::Kind2D, makeCanvas2dContext);
    installCanvas2dBatchCommands();
}

}  // namespace tavix
