/*
 * A WebKit input-method context whose composition comes from outside rather than from a window
 * system's input method. compose stores the preedit text and a caret clamped to it, then emits the
 * start, change and finish signals in that order. commit ends any composition before emitting the
 * committed text. WebKit reads the stored preedit back through getPreedit, and filterKeyEvent
 * commits printable key presses directly.
 */
#include "oskit/web/WebInputMethod.h"

#include <gdk/gdkkeysyms.h>

// The GObject type behind WebInputMethod (C linkage names, as GObject types have).
struct TavixWebInputMethod {
    WebKitInputMethodContext parent;
    // Owned copy, never null after init; "" means no composition, which isComposing tests.
    char* preedit;
    // Counted in characters, not bytes.
    guint cursor;
};

struct TavixWebInputMethodClass {
    WebKitInputMethodContextClass parent_class;
};

G_DEFINE_TYPE(TavixWebInputMethod, tavix_web_input_method, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

namespace {

TavixWebInputMethod* self(WebKitInputMethodContext* context) {
    return G_TYPE_CHECK_INSTANCE_CAST(context, tavix_web_input_method_get_type(), TavixWebInputMethod);
}

void getPreedit(WebKitInputMethodContext* context, gchar** text, GList** underlines, guint* cursor) {
    TavixWebInputMethod* method = self(context);
    const char* preedit = method->preedit ? method->preedit : "";
    if (text) {
        *text = g_strdup(preedit);
    }
    if (underlines) {
        // The underline spans the whole preedit in characters: "né" is 3 bytes but gets 0..2. An
        // empty preedit gets no underline at all.
        const auto length = static_cast<guint>(g_utf8_strlen(preedit, -1));
        *underlines = length ? g_list_prepend(nullptr, webkit_input_method_underline_new(0, length)) : nullptr;
    }
    if (cursor) {
        *cursor = method->cursor;
    }
}

// A printable key without Ctrl or Alt commits its character; every other key is the page's.
gboolean filterKeyEvent(WebKitInputMethodContext* context, GdkEventKey* event) {
    if (event->type != GDK_KEY_PRESS || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) {
        return FALSE;
    }
    const gunichar c = gdk_keyval_to_unicode(event->keyval);
    if (c == 0 || g_unichar_iscntrl(c)) {
        return FALSE;
    }
    // g_unichar_to_utf8 writes at most 6 bytes and adds no terminator, so the zeroed buffer keeps
    // the text ended.
    char text[8] = {};
    g_unichar_to_utf8(c, text);
    g_signal_emit_by_name(context, "committed", text);
    return TRUE;
}

void setPreedit(TavixWebInputMethod* method, const char* text, guint cursor) {
    g_free(method->preedit);
    method->preedit = g_strdup(text);
    method->cursor = cursor;
}

void reset(WebKitInputMethodContext* context) {
    setPreedit(self(context), "", 0);
}

void finalize(GObject* object) {
    g_free(reinterpret_cast<TavixWebInputMethod*>(object)->preedit);
    G_OBJECT_CLASS(tavix_web_input_method_parent_class)->finalize(object);
}

}  // namespace

static void tavix_web_input_method_init(TavixWebInputMethod* method) {
    method->preedit = g_strdup("");
    method->cursor = 0;
}

static void tavix_web_input_method_class_init(TavixWebInputMethodClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    WebKitInputMethodContextClass* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
    context->get_preedit = getPreedit;
    context->filter_key_event = filterKeyEvent;
    context->reset = reset;
}

namespace oskit::ui {

WebKitInputMethodContext* WebInputMethod::create() {
    return WEBKIT_INPUT_METHOD_CONTEXT(g_object_new(tavix_web_input_method_get_type(), nullptr));
}

bool WebInputMethod::isComposing(WebKitInputMethodContext* context) {
    const char* preedit = self(context)->preedit;
    return preedit && *preedit;
}

void WebInputMethod::compose(WebKitInputMethodContext* context, const std::string& text, int cursor) {
    if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        return;
    }
    // With no composition running, empty text emits nothing. Otherwise preedit-started comes
    // before the first preedit-changed, and empty text ending a running one emits changed, then
    // finished.
    const bool was = isComposing(context);
    if (!was && text.empty()) {
        return;
    }
    const auto length = g_utf8_strlen(text.c_str(), -1);
    // Clamped to the text's length in characters: cursor 9 on "abc" gives 3, and -2 gives 0.
    const auto caret = static_cast<guint>(cursor < 0 ? 0 : cursor > length ? length : cursor);
    setPreedit(self(context), text.c_str(), caret);
    if (!was) {
        g_signal_emit_by_name(context, "preedit-started");
    }
    g_signal_emit_by_name(context, "preedit-changed");
    if (text.empty()) {
        g_signal_emit_by_name(context, "preedit-finished");
    }
}

void WebInputMethod::commit(WebKitInputMethodContext* context, const std::string& text) {
    if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        return;
    }
    // Ends the composition first, so the page sees preedit-finished before the committed text;
    // with none running, only committed is emitted.
    compose(context, "", 0);
    g_signal_emit_by_name(context, "committed", text.c_str());
}

}  // namespace oskit::ui
