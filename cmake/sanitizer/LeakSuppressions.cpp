// Built into every program of the sanitizer build (see cmake/Sanitizer.cmake), so each test, tool
// and benchmark reads the same list whatever libraries it links. A process has one such list.
//
// Each entry is memory a library allocates once and keeps until the process ends (its caches and
// process-wide state, never freed by design); LeakSanitizer would report it at exit. Our own
// objects are never listed: a leak whose stack only passes through a library we call is ours.
extern "C" const char* __lsan_default_suppressions() {
    return
        // Fontconfig's configuration and caches and pango's font map.
        "leak:libfontconfig.so\n"
        "leak:libpangoft2\n"
        "leak:libpango-1.0.so\n"
        "leak:libharfbuzz.so\n"
        // The browser engine of oskit/web (WebKit, its JavaScript engine, and the D-Bus and GLib
        // state it sets up).
        "leak:libwebkit2gtk-4.1.so\n"
        "leak:libjavascriptcoregtk-4.1.so\n"
        "leak:libdbus-1.so\n"
        "leak:libglib-2.0.so\n";
}
