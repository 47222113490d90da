#include "oskit/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <map>

#include "oskit/text/FontMapWorkers.h"

namespace oskit::text {

namespace {

PangoFontMap* g_fontMap = nullptr;
std::string g_loadedAliases;
std::string g_basePath;
// How long a clear of the font map's caches waits for pango's threads (they take milliseconds);
// past it, something other than those threads holds the map, and the clear goes ahead.
constexpr std::chrono::milliseconds kWorkerWait{1000};

// Makes the font map see fontconfig's current configuration and fonts, clearing its caches once
// pango's threads have let go of it (see FontMapWorkers).
void refreshFontMap() {
    if (!g_fontMap) {
        return;  // a map made later reads the current configuration
    }
    FontMapWorkers::waitUntilIdle(g_fontMap, kWorkerWait);
    PangoFcFontMap* map = PANGO_FC_FONT_MAP(g_fontMap);
    FcConfig* current = FcConfigGetCurrent();
    if (pango_fc_font_map_get_config(map) != current) {
        pango_fc_font_map_set_config(map, current);  // clears the caches
    } else {
        pango_fc_font_map_config_changed(map);
    }
}

// The system's configuration, or the base file alone; its fonts are built.
FcConfig* loadBase(const std::string& basePath) {
    if (basePath.empty()) {
        return FcInitLoadConfigAndFonts();
    }
    FcConfig* config = FcConfigCreate();
    if (!config) {
        return nullptr;
    }
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(basePath.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// Makes the base plus the aliases fontconfig's current configuration (and pango's).
bool install(const std::string& basePath, const std::string& aliasesPath) {
    FcConfig* config = loadBase(basePath);
    if (!config) {
        return false;
    }
    if (!aliasesPath.empty() &&
        !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(aliasesPath.c_str()), FcTrue)) {
        FcConfigDestroy(config);
        return false;
    }
    FcConfigSetCurrent(config);  // takes its own reference
    FcConfigDestroy(config);
    refreshFontMap();
    g_basePath = basePath;
    g_loadedAliases = aliasesPath;
    return true;
}

}  // namespace

bool FontLibrary::loadAliases(const std::string& confPath) {
    return confPath == g_loadedAliases || install(g_basePath, confPath);
}

bool FontLibrary::useBaseConfiguration(const std::string& confPath) {
    return confPath == g_basePath || install(confPath, g_loadedAliases);
}

const std::string& FontLibrary::loadedAliases() {
    return g_loadedAliases;
}

PangoFontMap* FontLibrary::fontMap() {
    if (!g_fontMap) {
        // A fontconfig/FreeType map of our own, so that its configuration can be set.
        g_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(g_fontMap), FcConfigGetCurrent());
    }
    return g_fontMap;
}

PangoContext* FontLibrary::createContext() {
    PangoContext* context = pango_font_map_create_context(fontMap());
    FontMapWorkers::trackContext(context);
    // Unhinted metrics: a text measures the same at every scale, so layout does not depend on the
    // screen's pixels per point.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

std::string FontLibrary::matchFamily(const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string name;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value) {
        name = reinterpret_cast<const char*>(value);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Pango reads a comma as the start of another family; no installed family has one, and a
    // name that did would be no safe name to hand on.
    if (name.empty() || name.find(',') != std::string::npos) {
        name = "sans-serif";
    }
    return name;
}

bool FontLibrary::registerFontFile(const std::string& path, RegisteredFont& out) {
    static std::map<std::string, RegisteredFont> registered;
    if (auto found = registered.find(path); found != registered.end()) {
        out = found->second;
        return true;
    }
    int count = 0;
    FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!query) {
        return false;
    }
    RegisteredFont font;
    FcChar8* value = nullptr;
    if (FcPatternGetString(query, FC_FAMILY, 0, &value) == FcResultMatch && value) {
        font.family = reinterpret_cast<const char*>(value);
    }
    if (FcPatternGetString(query, FC_POSTSCRIPT_NAME, 0, &value) == FcResultMatch && value) {
        font.postScriptName = reinterpret_cast<const char*>(value);
    }
    FcPatternDestroy(query);
    // The configuration pango's threads read must not change under them either.
    if (g_fontMap) {
        FontMapWorkers::waitUntilIdle(g_fontMap, kWorkerWait);
    }
    if (font.family.empty() ||
        !FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
        return false;
    }
    // Pango keeps its own view of the font set; it must see the new file.
    refreshFontMap();
    if (font.postScriptName.empty()) {
        font.postScriptName = font.family;
    }
    registered[path] = font;
    out = font;
    return true;
}

std::string FontLibrary::resolvedFamily(const std::string& family) {
    PangoContext* context = createContext();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    std::string result;
    if (PangoFont* font = pango_font_map_load_font(fontMap(), context, description)) {
        PangoFontDescription* loaded = pango_font_describe(font);
        if (const char* name = pango_font_description_get_family(loaded)) {
            result = name;
        }
        pango_font_description_free(loaded);
        g_object_unref(font);
    }
    pango_font_description_free(description);
    g_object_unref(context);
    return result;
}

}  // namespace oskit::text
