#pragma once

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace oskit::text {

// A font as the app names it: a family or PostScript-style name ("PingFangSC-Medium",
// "Helvetica-Bold", "system") and a size in points. The names resolve through the aliases that
// FontLibrary loads; `bold` asks for the bold weight of whatever the name gives.
struct Font {
    std::string name = "system";
    double size = 17;
    bool bold = false;

    static Font system(double size) { return Font{"system", size, false}; }
    static Font boldSystem(double size) { return Font{"system", size, true}; }
    static Font named(std::string name, double size) { return Font{std::move(name), size, false}; }

    bool operator==(const Font&) const = default;
};

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const;
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// The pango description of `font`: absolute size in points (one point is one unit of the drawing
// space; the screen scale is applied by the cairo transform).
FontDescriptionPtr makeFontDescription(const Font& font);

}  // namespace oskit::text
