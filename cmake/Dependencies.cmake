# Every outside library comes from Debian's packages (scripts/packages.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
find_package(RapidJSON REQUIRED)
if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIRS}")
endif()
# Zip packages, cache-key digests and HTTP dates of the download cache.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(OpenSSL REQUIRED)
# Property lists and keyed archives of the app side.
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
# The desktop's Secret Service for keychain items
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(NSPR REQUIRED IMPORTED_TARGET nspr)
# Views and text: cairo drawing, pango layout, fontconfig font aliases.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Small real fonts cut from installed ones, as seeds of the font mutation tests.
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)
# The web view: WebKitGTK 4.1 (the same WebKit as the JavaScriptCore above) with GTK 3.
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
# HTTP transfers (libcurl) and the loopback test server (cpp-httplib).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The HTTP/2 loopback test server (stream resets, connection reuse).
pkg_check_modules(NGHTTP2 REQUIRED IMPORTED_TARGET libnghttp2)
# Image decoding, JPEG writing and resizing (stb), PNG through libpng (found above).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# JPEG decoding (libjpeg-turbo).
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
# HTML parsing of the start page and of written text.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
# Sound: OpenAL (openal-soft) plays; FFmpeg reads and decodes sound and video files.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample libswscale)
# The WebSocket client and the loopback WebSocket peer of the tests (Boost.Beast, header-only).
find_package(Boost 1.74 REQUIRED)
