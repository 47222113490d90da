#include "oskit/web/WebTouchScript.h"

namespace oskit::ui {

namespace {

// Runs before the page's scripts. `__oskitStartKept()` tells whether the page left its last
// touchstart uncancelled (a long press of a cancelled start is no press). Each handler attribute
// is a listener of its own, replaced when set again; a handler returning false cancels its event,
// as the built-in attributes do.
constexpr const char* kScript = R"JS((() => {
  let start = null;
  addEventListener('touchstart', event => { start = event; }, {capture: true, passive: true});
  Object.defineProperty(window, '__oskitStartKept', {value: () => !(start && start.defaultPrevented)});
  if ('ontouchstart' in window) return;
  const owners = [Window.prototype, Document.prototype, HTMLElement.prototype, SVGElement.prototype];
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    const handlers = new WeakMap();
    const property = {
      configurable: true,
      enumerable: true,
      get() { const h = handlers.get(this); return h ? h.handler : null; },
      set(handler) {
        const old = handlers.get(this);
        if (old) this.removeEventListener(type, old.listener);
        handlers.delete(this);
        if (typeof handler !== 'function') return;
        const listener = function (event) {
          if (handler.call(this, event) === false) event.preventDefault();
        };
        handlers.set(this, {handler, listener});
        this.addEventListener(type, listener);
      },
    };
    for (const owner of owners) Object.defineProperty(owner, 'on' + type, property);
  }
  Object.defineProperty(Navigator.prototype, 'maxTouchPoints', {configurable: true, enumerable: true, get: () => 5});
})();)JS";

}  // namespace

void WebTouchScript::install(WebKitWebView* view) {
    WebKitUserScript* script =
        webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
    webkit_user_script_unref(script);
}

}  // namespace oskit::ui
