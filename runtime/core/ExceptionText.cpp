/*
 * Turns a script exception, or the stack at the current point, into readable text. Engine stack
 * text is split at newlines and each "function@place" line is rewritten as "    at function
 * (place)". formatException uses a depth counter in this file to refuse being entered again while
 * it runs.
 */
#include "runtime/core/ExceptionText.h"

#include "runtime/core/JsConvert.h"

#include <cstdio>
#include <string>

namespace tavix {

namespace {

// Nonzero only while formatException runs.
int g_formatDepth = 0;

}  // namespace

void appendStackLines(const std::string& stack, int skip, FormatBuffer& out) {
    size_t start = 0;
    int index = 0;
    while (start < stack.size()) {
        size_t end = stack.find('\n', start);
        if (end == std::string::npos) {
            end = stack.size();
        }
        std::string line = stack.substr(start, end - start);
        start = end + 1;
        if (index++ < skip) {
            continue;
        }
        // Splits at the first '@'; a line without one is printed whole after "at".
        size_t at = line.find('@');
        if (at == std::string::npos) {
            out.appendf("    at %s\n", line.c_str());
        } else {
            out.appendf("    at %s (%s)\n", line.substr(0, at).c_str(), line.substr(at + 1).c_str());
        }
    }
}

void formatException(ScriptValue exception, FormatBuffer& out) {
    if (g_formatDepth != 0) {
        out.append("[!!recursive exception!!]\n");
        return;
    }
    ++g_formatDepth;
    out.append(jsValueToStdString(exception).c_str());
    out.append("\n");
    if (isJsObject(exception)) {
        if (jsValueToStdString(exception.getProperty("name")) == "SyntaxError") {
            ScriptValue urlValue = exception.getProperty("sourceURL");
            std::string url;
            if (!urlValue.isEmpty() && !JSValueIsUndefined(urlValue.context, urlValue.value)) {
                url = jsValueToStdString(urlValue);
            }
            uint32_t line = jsValueToUint32(exception.getProperty("line"));
            uint32_t column = jsValueToUint32(exception.getProperty("column"));
            // With line and column 0 and no URL the location line is left out.
            if (line != 0 || column != 0 || !url.empty()) {
                out.appendf("%s:%d:%d\n", url.c_str(), static_cast<int>(line), static_cast<int>(column));
            }
        }
        ScriptValue stack = exception.getProperty("stack");
        if (!stack.isEmpty() && !JSValueIsUndefined(stack.context, stack.value)) {
            appendStackLines(jsValueToStdString(stack), 0, out);
        }
    }
    g_formatDepth = 0;
}

void reportException(ScriptValue exception) {
    FormatBuffer text;
    formatException(exception, text);
    std::fputs(text.data(), stdout);
}

void captureStackText(JSContextRef context, FormatBuffer& out, int skip) {
    // A new Error captures the engine's stack where this runs; if it cannot be made, the creation
    // exception is reported and nothing is appended.
    JSValueRef message = JSValueMakeString(context, JsString("").get());
    JSValueRef exception = nullptr;
    JSObjectRef error = JSObjectMakeError(context, 1, &message, &exception);
    if (!error) {
        reportExceptionIfAny(context, exception);
        return;
    }
    ScriptValue stack = ScriptValue{context, error}.getProperty("stack");
    if (stack.isEmpty() || JSValueIsUndefined(context, stack.value)) {
        return;
    }
    appendStackLines(jsValueToStdString(stack), skip, out);
}

}  // namespace tavix
