#pragma once

#include <string>

#include "runtime/core/CoreObject.h"

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

class NativeContext;

// The context's on-screen text input, which scripts reach as `tavix_native.textInput` (script class
// "TextInput"): native edit boxes laid over the game's own text fields (single line, mode 1; multi
// line, mode 2), reported through the script method "notify", and a keyboard bar docked on the
// keyboard (mode 3), reported through "wxnotify". This base has no views; InputBoxImp has them.
// Main thread only.
class TextInput : public CoreObject {
public:
    enum Mode { None = 0, SingleLine = 1, MultiLine = 2, KeyboardBar = 3 };

    explicit TextInput(NativeContext* context) : m_context(context) {}

    void createJSObject(JSContextRef context) override;

    // Gives the input its views (once the player's views exist).
    virtual void create() {}
    // type: a Mode; inputId: the script's id of the element edited; text: the box's JSON, or the
    // keyboard bar's options as JSON.
    virtual void show(int /*type*/, int /*inputId*/, const std::string& /*text*/) {}
    virtual void hide() {}
    // {"y", "height"} of the element, for a box that grows.
    virtual void setBound(const std::string& /*json*/) {}
    // colour: 0xRRGGBB (boxes only).
    virtual void setText(const std::string& /*text*/, int /*color*/) {}

    // The type of the last show (hide keeps it).
    int mode() const { return m_mode; }
    NativeContext* context() const { return m_context; }

    // Callbacks into the script object; a missing method is skipped.
    void notify(int code, const std::string& text);
    void notifyNumber(int code, int number);
    void wxnotify(int code, const std::string& text);
    void wxnotifyNumber(int code, int number);

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    void setMode(int mode) { m_mode = mode; }

private:
    void call(const char* method, int code, const std::string* text, int number);

    NativeContext* m_context;
    int m_mode = None;
};

// Puts the class into the engine's script-class list.
void installTextInputClass();

}  // namespace tavix
