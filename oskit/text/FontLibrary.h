#pragma once

#include <string>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace oskit::text {

// The process's fonts: the system's fontconfig set plus the app's aliases (resources/fonts/fonts.conf,
// which maps names such as "PingFang SC" or "Helvetica-Bold" onto installed fonts). Main thread only.
class FontLibrary {
public:
    // Loads the aliases file on top of the system configuration and makes it fontconfig's current
    // configuration, so every later pango or fontconfig user sees the aliases. Loading the same file
    // again does nothing. Returns false (and keeps the previous set) when the file cannot be parsed.
    static bool loadAliases(const std::string& confPath);
    // The aliases file that was loaded, or empty.
    static const std::string& loadedAliases();
    // Takes the fonts and rules of the configuration file `confPath` alone in place of the system's
    // (the loaded aliases stay on top), so that what text looks like no longer depends on the fonts
    // a machine happens to have: pictures compared with committed ones need this. An empty path
    // goes back to the system's. Returns false (and keeps the previous set) when the file fails.
    static bool useBaseConfiguration(const std::string& confPath);

    // The pango font map every layout is made with (made on first use).
    static PangoFontMap* fontMap();
    // A new pango context on fontMap() with the toolkit's font options; the caller unrefs it.
    static PangoContext* createContext();

    // The family fontconfig picks for `family` (for tests and diagnostics).
    static std::string resolvedFamily(const std::string& family);

    // The installed family that fontconfig gives for a requested family name and style. The name
    // is matched as one family, taken as plain data: commas, quotes or markup in it select nothing
    // else. Generic names ("sans-serif", "serif", "monospace") resolve too. Never empty.
    static std::string matchFamily(const std::string& family, bool bold, bool italic);

    struct RegisteredFont {
        std::string family;
        std::string postScriptName;
    };
    // Adds a font file to the fonts every later match sees; false when the file holds no font.
    // A file added before is not added again.
    static bool registerFontFile(const std::string& path, RegisteredFont& out);
};

}  // namespace oskit::text
