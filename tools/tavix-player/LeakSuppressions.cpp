// Fontconfig's configuration and caches, and pango's font map, live as long as the process (the
// toolkit loads them once); LeakSanitizer is told not to report them at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2\n"
           "leak:libpango-1.0.so\n"
           "leak:libharfbuzz.so\n";
}
