/*
 * Builds pango font descriptions from Font values, held in a unique_ptr whose deleter frees them
 * through pango.
 */
#include "oskit/text/Font.h"

#include <pango/pango.h>

#include <algorithm>

namespace oskit::text {

void FontDescriptionDeleter::operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
}

FontDescriptionPtr makeFontDescription(const Font& font) {
    FontDescriptionPtr description(pango_font_description_new());
    // An empty name falls back to the "system" family.
    pango_font_description_set_family(description.get(), font.name.empty() ? "system" : font.name.c_str());
    // Sizes are clamped to 1 to 1000 points (0.5 becomes 1, 5000 becomes 1000), then PANGO_SCALE
    // turns them into pango units.
    const double size = std::clamp(font.size, 1.0, 1000.0);
    pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
    if (font.bold) {
        pango_font_description_set_weight(description.get(), PANGO_WEIGHT_BOLD);
    }
    return description;
}

}  // namespace oskit::text
