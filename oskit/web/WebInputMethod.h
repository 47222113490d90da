#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace oskit::ui {

// The page's input method. The window's own input method (the window system's text input)
// composes and commits the text; this one shows its composition in the page and hands over what it
// commits, and makes plain typed characters commits of their own, as a simple input method does.
class WebInputMethod {
public:
    // A new context for a web view (a reference the caller owns).
    static WebKitInputMethodContext* create();
    // The composition in progress (empty ends it) with the caret `cursor` characters in.
    static void compose(WebKitInputMethodContext* context, const std::string& text, int cursor);
    // Ends any composition with `text` committed in its place.
    static void commit(WebKitInputMethodContext* context, const std::string& text);
    static bool isComposing(WebKitInputMethodContext* context);
};

}  // namespace oskit::ui
